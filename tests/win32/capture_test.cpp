#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "win32/win32_fixture.h"

namespace kelvane::testing {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

using Win32Capture = Win32Engine;

TEST_F(Win32Capture, CopiesGiveTheWindowsExactPixelsTopRowFirst) {
    TestWindow window({.position = {100, 100}, .client = {kWidth, kHeight}});
    EXPECT_EQ(screen.ClientSize(window.handle()), (platform::Size{kWidth, kHeight}));
    const platform::Point origin = screen.ClientToScreen(window.handle(), {0, 0});
    EXPECT_EQ(origin, (platform::Point{100, 100}));
    EXPECT_TRUE(ScreenShows(screen, origin, {kWidth, kHeight}, PatternAt(origin)));
    // Rows of 7 and 13 pixels are padded in the bitmap; the copy has no gaps.
    EXPECT_TRUE(ScreenShows(screen, {origin.x + 3, origin.y + 5}, {7, 9}, PatternAt(origin)));
    EXPECT_TRUE(ScreenShows(screen, {origin.x + 20, origin.y + 1}, {13, 1}, PatternAt(origin)));
}

// A copy that finds the bitmap rows it saw last time converts nothing, also
// after copies of other sizes in between; one changed pixel in the last row
// is a change.
TEST_F(Win32Capture, OnlyChangedPixelsAreConverted) {
    using Copy = platform::Screen::Copy;
    TestWindow window({.position = {100, 100}, .client = {kWidth, kHeight}});
    const platform::Point origin{100, 100};
    const platform::Size size{kWidth, kHeight};
    ASSERT_TRUE(ScreenShows(screen, origin, size, PatternAt(origin)));
    std::vector<std::uint8_t> seen;
    std::vector<std::uint8_t> bgr;
    ASSERT_EQ(screen.CopyScreenIfChanged(origin, size, seen, bgr), Copy::kCopied);
    engine::CaptureBuffer picture;
    picture.Hold(bgr, kWidth, kHeight);
    EXPECT_TRUE(ShowsPattern(picture, 0, 0));
    bgr.assign(bgr.size(), 1);  // a conversion would overwrite this
    EXPECT_EQ(screen.CopyScreenIfChanged(origin, size, seen, bgr), Copy::kUnchanged);
    std::vector<std::uint8_t> other;
    ASSERT_TRUE(screen.CopyScreen({origin.x + 3, origin.y + 5}, {7, 9}, other));
    EXPECT_EQ(screen.CopyScreenIfChanged(origin, size, seen, bgr), Copy::kUnchanged);
    EXPECT_EQ(std::count(bgr.begin(), bgr.end(), 1), static_cast<long>(bgr.size()));

    const int x = kWidth - 1;
    const int y = kHeight - 1;
    const std::uint8_t blue = PatternBlue(x, y) ^ 0x10;
    window.RunOnThread([&] {
        HWND handle = reinterpret_cast<HWND>(window.handle());
        HDC dc = GetDC(handle);
        SetPixel(dc, x, y, RGB(PatternRed(x, y), PatternGreen(x, y), blue));
        ReleaseDC(handle, dc);
    });
    // The paint reaches the screen a moment later.
    Copy copy = Copy::kUnchanged;
    for (int attempt = 0; attempt < 60 && copy == Copy::kUnchanged; ++attempt) {
        copy = screen.CopyScreenIfChanged(origin, size, seen, bgr);
        if (copy == Copy::kUnchanged) Sleep(50);
    }
    ASSERT_EQ(copy, Copy::kCopied);
    EXPECT_EQ(bgr[(static_cast<std::size_t>(y) * kWidth + x) * 3], blue);
    EXPECT_EQ(bgr[0], PatternBlue(0, 0));
    EXPECT_EQ(screen.CopyScreenIfChanged(origin, size, seen, bgr), Copy::kUnchanged);
}

TEST_F(Win32Capture, RectanglesAreClippedAtTheScreenEdges) {
    const platform::Size desktop = screen.PrimaryScreenSize();
    struct Case {
        platform::Point position;
        int clippedX1, clippedY1, clippedX2, clippedY2;
    } cases[] = {
        // Past the right and bottom edges: 200 x 100 of it on the screen.
        {{desktop.width - 200, desktop.height - 100}, 0, 0, 199, 99},
        // Past the left and top edges.
        {{-50, -30}, 50, 30, kWidth - 1, kHeight - 1},
    };
    for (const Case& c : cases) {
        TestWindow window({.position = c.position, .client = {kWidth, kHeight}});
        const platform::Point origin = screen.ClientToScreen(window.handle(), {0, 0});
        ASSERT_EQ(origin, c.position);
        ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
        const platform::Point visible{std::max(origin.x, 0), std::max(origin.y, 0)};
        ASSERT_TRUE(ScreenShows(screen, visible, {10, 10}, PatternAt(origin)));

        int x1 = 0, y1 = 0, x2 = 200000, y2 = 200000;
        ASSERT_TRUE(kit->CaptureRegion(x1, y1, x2, y2));
        EXPECT_EQ(x1, c.clippedX1);
        EXPECT_EQ(y1, c.clippedY1);
        EXPECT_EQ(x2, c.clippedX2);
        EXPECT_EQ(y2, c.clippedY2);
        ASSERT_EQ(kit->picture.width, c.clippedX2 - c.clippedX1 + 1);
        ASSERT_EQ(kit->picture.height, c.clippedY2 - c.clippedY1 + 1);
        EXPECT_TRUE(ShowsPattern(kit->picture, c.clippedX1, c.clippedY1));
    }
    // The backend itself refuses what reaches past an edge, as on X11.
    std::vector<std::uint8_t> bgr;
    EXPECT_FALSE(screen.CopyScreen({desktop.width - 10, 0}, {11, 1}, bgr));
    EXPECT_FALSE(screen.CopyScreen({0, desktop.height - 1}, {1, 2}, bgr));
    EXPECT_FALSE(screen.CopyScreen({-1, 0}, {5, 5}, bgr));
    EXPECT_FALSE(screen.CopyScreen({0, 0}, {0, 5}, bgr));
    EXPECT_TRUE(screen.CopyScreen({desktop.width - 10, desktop.height - 1}, {10, 1}, bgr));
    EXPECT_EQ(bgr.size(), 30u);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(Win32Capture, WindowQueriesFollowTheWindowsState) {
    auto window = std::make_unique<TestWindow>(WindowSetup{.client = {kWidth, kHeight}});
    const platform::WindowHandle handle = window->handle();
    ASSERT_TRUE(screen.WindowExists(handle));

    int threadId = 0, processId = 0;
    ASSERT_TRUE(screen.WindowThreadProcess(handle, threadId, processId));
    EXPECT_EQ(threadId, window->threadId());
    EXPECT_EQ(processId, static_cast<int>(GetCurrentProcessId()));

    // A child reaches the window as its top level; the child's client
    // origin is inside its parent's.
    HWND child = nullptr;
    window->RunOnThread([&] {
        child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 30, 40, 50, 20,
                                reinterpret_cast<HWND>(handle), nullptr, nullptr, nullptr);
    });
    ASSERT_NE(child, nullptr);
    const auto childHandle = reinterpret_cast<platform::WindowHandle>(child);
    EXPECT_EQ(screen.TopLevelAncestor(childHandle), handle);
    EXPECT_EQ(screen.TopLevelAncestor(handle), handle);
    EXPECT_EQ(screen.ClientSize(childHandle), (platform::Size{50, 20}));
    EXPECT_EQ(screen.ClientToScreen(childHandle, {1, 2}), screen.ClientToScreen(handle, {31, 42}));

    // Answers while its thread handles messages, not while it is stuck.
    EXPECT_TRUE(screen.PingWindow(handle, 1000));
    window->Block();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(screen.PingWindow(handle, 200));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    window->Unblock();
    EXPECT_TRUE(screen.PingWindow(handle, 1000));

    // Iconic or hidden counts as minimized, and the engine will not copy it.
    EXPECT_FALSE(screen.IsMinimized(handle));
    ASSERT_TRUE(kit->Bind(handle, 0, 0, 0, 0, 1));
    int x1 = 0, y1 = 0, x2 = 10, y2 = 10;
    engine::CaptureBuffer out;
    EXPECT_EQ(kit->GrabWindowPicture(handle, x1, y1, x2, y2, out), engine::kCaptureOk);
    window->RunOnThread([&] { ShowWindow(reinterpret_cast<HWND>(handle), SW_MINIMIZE); });
    EXPECT_TRUE(screen.IsMinimized(handle));
    EXPECT_EQ(kit->GrabWindowPicture(handle, x1, y1, x2, y2, out), engine::kCaptureMinimized);
    window->RunOnThread([&] { ShowWindow(reinterpret_cast<HWND>(handle), SW_RESTORE); });
    EXPECT_FALSE(screen.IsMinimized(handle));
    window->RunOnThread([&] { ShowWindow(reinterpret_cast<HWND>(handle), SW_HIDE); });
    EXPECT_TRUE(screen.IsMinimized(handle));

    // Gone: every query says so, and the engine reports the window once.
    window.reset();
    EXPECT_FALSE(screen.WindowExists(handle));
    EXPECT_FALSE(screen.WindowThreadProcess(handle, threadId, processId));
    EXPECT_FALSE(screen.PingWindow(handle, 100));
    EXPECT_EQ(screen.ClientSize(handle), (platform::Size{}));
    EXPECT_EQ(screen.ClientToScreen(handle, {3, 4}), (platform::Point{3, 4}));
    EXPECT_EQ(kit->GrabWindowPicture(handle, x1, y1, x2, y2, out), engine::kCaptureNoWindow);
    EXPECT_FALSE(kit->Bind(handle, 0, 0, 0, 0, 1));
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST_F(Win32Capture, TheDesktopIsTheWholeScreen) {
    const platform::WindowHandle desktop = screen.DesktopWindow();
    EXPECT_TRUE(screen.WindowExists(desktop));
    EXPECT_FALSE(screen.IsMinimized(desktop));
    EXPECT_EQ(screen.TopLevelAncestor(desktop), desktop);
    const platform::Size size = screen.PrimaryScreenSize();
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(screen.ClientSize(desktop), size);

    TestWindow window({.position = {40, 50}, .client = {kWidth, kHeight}});
    ASSERT_TRUE(kit->Bind(platform::kDesktopWindow, 0, 0, 0, 0, 1));
    ASSERT_TRUE(ScreenShows(screen, {40, 50}, {kWidth, kHeight}, PatternAt({40, 50})));
    int x1 = 45, y1 = 60, x2 = 45 + 99, y2 = 60 + 49;
    ASSERT_TRUE(kit->CaptureRegion(x1, y1, x2, y2));
    EXPECT_TRUE(ShowsPattern(kit->picture, 5, 10));
}

}  // namespace
}  // namespace kelvane::testing
