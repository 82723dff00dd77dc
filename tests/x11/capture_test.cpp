#include <gtest/gtest.h>

#include <algorithm>

#include "x11/x11_fixture.h"

// After our headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace kelvane::testing {
namespace {

using engine::CaptureBuffer;
using platform::x11::CaptureMethod;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

using X11Capture = X11Engine;

TEST_F(X11Capture, BothCopyMethodsGiveTheWindowsExactPixels) {
    TestWindow window(kWidth, kHeight);
    platform::x11::X11Screen& screen = *platform.screen();
    const platform::Point origin = screen.ClientToScreen(window.handle(), {0, 0});
    EXPECT_EQ(screen.ClientSize(window.handle()), (platform::Size{kWidth, kHeight}));
    for (CaptureMethod method : {CaptureMethod::SharedMemory, CaptureMethod::GetImage}) {
        screen.SetCaptureMethod(method);
        EXPECT_EQ(screen.EffectiveCaptureMethod(), method);
        std::vector<std::uint8_t> bgr;
        ASSERT_TRUE(screen.CopyScreen(origin, {kWidth, kHeight}, bgr));
        CaptureBuffer picture;
        picture.Hold(std::move(bgr), kWidth, kHeight);
        EXPECT_TRUE(ShowsPattern(picture, 0, 0)) << static_cast<int>(method);
    }
}

// A copy that finds the pixels it saw last time converts nothing; one
// changed pixel anywhere in the rectangle, its first and last included, is
// a change, and so is putting it back.
TEST_F(X11Capture, OnlyChangedPixelsAreConverted) {
    TestWindow window(kWidth, kHeight);
    platform::x11::X11Screen& screen = *platform.screen();
    using Copy = platform::Screen::Copy;
    const platform::Point origin = screen.ClientToScreen(window.handle(), {0, 0});
    const platform::Size size{kWidth, kHeight};
    const platform::Point points[] = {{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, 7}};
    for (CaptureMethod method : {CaptureMethod::SharedMemory, CaptureMethod::GetImage}) {
        screen.SetCaptureMethod(method);
        std::vector<std::uint8_t> seen;
        std::vector<std::uint8_t> bgr;
        ASSERT_EQ(screen.CopyScreenIfChanged(origin, size, seen, bgr), Copy::kCopied);
        CaptureBuffer picture;
        picture.Hold(bgr, kWidth, kHeight);
        EXPECT_TRUE(ShowsPattern(picture, 0, 0));
        bgr.assign(bgr.size(), 1);  // a conversion would overwrite this
        EXPECT_EQ(screen.CopyScreenIfChanged(origin, size, seen, bgr), Copy::kUnchanged);
        EXPECT_EQ(std::count(bgr.begin(), bgr.end(), 1), static_cast<long>(bgr.size()));

        for (const platform::Point p : points) {
            const std::uint8_t blue = PatternBlue(p.x, p.y) ^ 1;  // one bit of one channel
            window.SetPixel(p.x, p.y, blue, PatternGreen(p.x, p.y), PatternRed(p.x, p.y));
            ASSERT_EQ(screen.CopyScreenIfChanged(origin, size, seen, bgr), Copy::kCopied)
                << p.x << "," << p.y;
            EXPECT_EQ(bgr[(static_cast<std::size_t>(p.y) * kWidth + p.x) * 3], blue);
            EXPECT_EQ(screen.CopyScreenIfChanged(origin, size, seen, bgr), Copy::kUnchanged);
            window.SetPixel(p.x, p.y, PatternBlue(p.x, p.y), PatternGreen(p.x, p.y),
                            PatternRed(p.x, p.y));
            EXPECT_EQ(screen.CopyScreenIfChanged(origin, size, seen, bgr), Copy::kCopied);
            picture.Hold(bgr, kWidth, kHeight);
            EXPECT_TRUE(ShowsPattern(picture, 0, 0));
        }
        // A copy that fails forgets what was seen.
        EXPECT_EQ(screen.CopyScreenIfChanged({-1, 0}, size, seen, bgr), Copy::kFailed);
        EXPECT_TRUE(seen.empty());
    }
}

TEST_F(X11Capture, RectanglesAreClippedToTheClientArea) {
    TestWindow window(kWidth, kHeight);
    ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
    struct Case {
        int x1, y1, x2, y2;
        int clippedX1, clippedY1, clippedX2, clippedY2;
    } cases[] = {
        {10, 20, 5, 500, 10, 20, kWidth - 1, kHeight - 1},  // x2 before x1, y2 beyond
        {-5, kHeight, 30, 40, 0, 0, 30, 40},                // x1 before, y1 at the edge
        {kWidth, 3, 200000, 200000, 0, 3, kWidth - 1, kHeight - 1},
        {7, 9, 7, 9, 7, 9, 7, 9},  // one pixel
        {0, 0, kWidth - 1, kHeight - 1, 0, 0, kWidth - 1, kHeight - 1},
    };
    for (const Case& c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_TRUE(kit->CaptureRegion(x1, y1, x2, y2)) << c.x1 << "," << c.y1;
        EXPECT_EQ(x1, c.clippedX1);
        EXPECT_EQ(y1, c.clippedY1);
        EXPECT_EQ(x2, c.clippedX2);
        EXPECT_EQ(y2, c.clippedY2);
        EXPECT_EQ(kit->picture.width, c.clippedX2 - c.clippedX1 + 1);
        EXPECT_EQ(kit->picture.height, c.clippedY2 - c.clippedY1 + 1);
        EXPECT_EQ(kit->picture.pixels.size(), static_cast<std::size_t>(kit->picture.Size()));
        EXPECT_TRUE(ShowsPattern(kit->picture, c.clippedX1, c.clippedY1));
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(X11Capture, AMinimizedWindowGivesNoPictureAndOneMessage) {
    TestWindow window(kWidth, kHeight);
    ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
    window.Iconify();
    int x1 = 0, y1 = 0, x2 = 10, y2 = 10;
    engine::CaptureBuffer out;
    EXPECT_EQ(kit->GrabWindowPicture(window.handle(), x1, y1, x2, y2, out),
              engine::kCaptureMinimized);
    EXPECT_FALSE(kit->CaptureRegion(x1, y1, x2, y2));
    EXPECT_TRUE(kit->picture.Empty());
    EXPECT_EQ(messages.Shown().size(), 1u);
}

// The bound window's place and state are known from its events: while
// nothing changes a capture is one request to the server, and a move, an
// iconify or a restore is seen by the next capture.
TEST_F(X11Capture, WindowChangesAreSeenByTheNextCaptureWithoutAskingEachTime) {
    TestWindow window(kWidth, kHeight);
    ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
    Display* display = platform.display()->get();
    auto capture = [&] {
        int x1 = 0, y1 = 0, x2 = 19, y2 = 9;
        return kit->CaptureRegion(x1, y1, x2, y2) && ShowsPattern(kit->picture, 0, 0);
    };
    // Where a fresh connection finds the client area.
    auto origin = [&] {
        platform::x11::X11Platform fresh{TestDisplay().c_str()};
        return fresh.screen()->ClientToScreen(window.handle(), {0, 0});
    };
    ASSERT_TRUE(capture());
    for (CaptureMethod method : {CaptureMethod::SharedMemory, CaptureMethod::GetImage}) {
        platform.screen()->SetCaptureMethod(method);
        ASSERT_TRUE(capture());
        const unsigned long before = NextRequest(display);
        EXPECT_TRUE(capture());
        EXPECT_EQ(NextRequest(display) - before, 1u) << static_cast<int>(method);
    }

    const platform::Point first = origin();
    window.Move(first.x + 200, first.y + 100);
    ASSERT_NE(origin(), first);
    EXPECT_TRUE(capture()) << "after a move";
    window.Iconify();
    EXPECT_FALSE(capture()) << "iconified";
    EXPECT_EQ(messages.Shown().size(), 1u);
    window.Restore();
    int x1 = 0, y1 = 0, x2 = 19, y2 = 9;
    EXPECT_TRUE(kit->CaptureRegion(x1, y1, x2, y2)) << "restored";
    // The window manager may take a moment to show it again.
    EXPECT_TRUE(window.WaitFor(capture)) << "restored";
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST_F(X11Capture, AWindowGoneAfterBindGivesMinusOneAndOneMessage) {
    auto window = std::make_unique<TestWindow>(kWidth, kHeight);
    const platform::WindowHandle handle = window->handle();
    ASSERT_TRUE(kit->Bind(handle, 0, 0, 0, 0, 1));
    window.reset();

    int x1 = 0, y1 = 0, x2 = 10, y2 = 10;
    engine::CaptureBuffer out;
    EXPECT_EQ(kit->GrabWindowPicture(handle, x1, y1, x2, y2, out), engine::kCaptureNoWindow);
    EXPECT_EQ(kit->RecognizeText(0, 0, 10, 10, "#121"), "");
    const auto shown = messages.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(std::to_string(handle)), std::string::npos);
    // The backend keeps answering after the window's errors.
    EXPECT_TRUE(platform.screen()->WindowExists(platform.screen()->DesktopWindow()));
    EXPECT_EQ(platform.screen()->ClientSize(handle), (platform::Size{}));
    EXPECT_EQ(platform.screen()->ClientToScreen(handle, {3, 4}), (platform::Point{3, 4}));
}

TEST_F(X11Capture, BindingToAWindowThatDoesNotExistFailsWithOneMessage) {
    EXPECT_FALSE(kit->Bind(0x7ffffff0, 0, 0, 0));
    EXPECT_FALSE(kit->inputEnabled);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text.substr(messages.Shown()[0].text.size() - 10),
              std::to_string(0x7ffffff0));
}

// Without a server the platform hands out no screen, input or keys (what
// the engine does without an input sink is the engine's own test).
TEST(X11WithoutServer, CaptureFailsAndThereIsNoInputSink) {
    platform::x11::X11Platform platform{":4097"};
    ASSERT_FALSE(platform.Connected());
    platform::fake::RecordingMessages messages;
    platform::Services services = platform.services();
    services.messages = &messages;
    EXPECT_EQ(services.screen, nullptr);
    EXPECT_EQ(services.input, nullptr);
    EXPECT_EQ(services.keys, nullptr);
    engine::ScreenKit kit{services};
    int x1 = 0, y1 = 0, x2 = 10, y2 = 10;
    EXPECT_FALSE(kit.CaptureRegion(x1, y1, x2, y2));
    EXPECT_EQ(messages.Shown().size(), 1u);
}

}  // namespace
}  // namespace kelvane::testing
