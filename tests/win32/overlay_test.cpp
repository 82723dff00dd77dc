#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/win32/win32_overlay_shell.h"
#include "win32/win32_fixture.h"

namespace kelvane::testing {
namespace {

constexpr std::uint32_t kOverlayColour = 0x306090;

// The overlay in these tests: 200 x 150 at (140, 130), a magenta hole of
// 120 x 90 at client (40, 30), over a pattern window of 320 x 240 at
// (100, 100).
constexpr platform::Point kOverlayAt{140, 130};
constexpr platform::Size kOverlaySize{200, 150};
constexpr platform::Point kHoleAt{40, 30};
constexpr platform::Size kHoleSize{120, 90};
constexpr platform::Point kBelowAt{100, 100};

WindowSetup OverlaySetup() {
    return {.position = kOverlayAt,
            .client = kOverlaySize,
            .solid = true,
            .colour = kOverlayColour,
            .holeOrigin = kHoleAt,
            .hole = kHoleSize,
            .foreground = false};
}

bool InHole(int x, int y) {
    const int cx = x - kOverlayAt.x;
    const int cy = y - kOverlayAt.y;
    return cx >= kHoleAt.x && cx < kHoleAt.x + kHoleSize.width && cy >= kHoleAt.y &&
           cy < kHoleAt.y + kHoleSize.height;
}

// The pattern below the hole, the overlay's colour elsewhere.
void OverlayOverPattern(int x, int y, std::uint8_t bgr[3]) {
    if (InHole(x, y)) {
        PatternAt(kBelowAt)(x, y, bgr);
        return;
    }
    bgr[0] = kOverlayColour & 0xFF;
    bgr[1] = (kOverlayColour >> 8) & 0xFF;
    bgr[2] = (kOverlayColour >> 16) & 0xFF;
}

// Starts xdotool on the test's X display (Wine starts Unix programs too,
// but gives no handle to wait on: the tests wait for what it does).
bool Xdotool(const std::string& arguments) {
    std::wstring command =
        L"Z:\\usr\\bin\\xdotool " + std::wstring(arguments.begin(), arguments.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    return true;
}

using Win32Overlay = Win32Engine;

// Wine without a window manager maps a new window on top of the X stack
// whatever its place among the Win32 windows, so the window below is shown
// first, as the game is before the overlay starts.
TEST_F(Win32Overlay, KeyedPixelsShowWhatLiesBelowAndTheOverlayStaysOnTop) {
    platform::win32::Win32OverlayShell shell;
    TestWindow below({.position = kBelowAt, .client = {320, 240}});
    TestWindow overlay(OverlaySetup());
    // A QRgb's alpha byte does not count.
    ASSERT_TRUE(shell.MakeOverlay(overlay.handle(), 0xFF000000 | kMagenta));
    const auto overlayWindow = reinterpret_cast<HWND>(overlay.handle());
    const auto belowWindow = reinterpret_cast<HWND>(below.handle());
    const LONG_PTR style = GetWindowLongPtrW(overlayWindow, GWL_EXSTYLE);
    EXPECT_EQ(style & (WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW),
              WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ScreenShows(screen, kOverlayAt, kOverlaySize, OverlayOverPattern));
    // Around the overlay, the window below shows as it is.
    EXPECT_TRUE(ScreenShows(screen, kBelowAt, {320, 30}, PatternAt(kBelowAt)));

    // The window below activated and raised stays below the overlay.
    below.RunOnThread([&] {
        SetForegroundWindow(belowWindow);
        SetWindowPos(belowWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    });
    HWND first = GetTopWindow(nullptr);
    while (first != nullptr && first != overlayWindow && first != belowWindow) {
        first = GetWindow(first, GW_HWNDNEXT);
    }
    EXPECT_EQ(first, overlayWindow);
    EXPECT_TRUE(ScreenShows(screen, kOverlayAt, kOverlaySize, OverlayOverPattern));

    EXPECT_FALSE(shell.MakeOverlay(platform::kNoWindow, kMagenta));
}

TEST_F(Win32Overlay, ClicksFromTheXSideGoThroughKeyedPixelsOnly) {
    // A click injected with SendInput on a keyed pixel is handed to the
    // layered window itself (Windows would let it through), so the clicks
    // here come from the X side, as the player's mouse does under Wine.
    platform::win32::Win32OverlayShell shell;
    TestWindow below({.position = kBelowAt, .client = {320, 240}});
    TestWindow overlay(OverlaySetup());
    ASSERT_TRUE(shell.MakeOverlay(overlay.handle(), kMagenta));
    ASSERT_TRUE(ScreenShows(screen, kOverlayAt, kOverlaySize, OverlayOverPattern));

    // Inside the hole: the window below, at its own client point.
    ASSERT_TRUE(Xdotool("mousemove 200 200 click 1"));
    ASSERT_TRUE(below.WaitFor([&] { return !below.Events(WindowEvent::kLeftDown).empty(); }));
    EXPECT_EQ(below.Events(WindowEvent::kLeftDown)[0].x, 100);
    EXPECT_EQ(below.Events(WindowEvent::kLeftDown)[0].y, 100);

    // On the overlay's own colour: the overlay.
    ASSERT_TRUE(Xdotool("mousemove 150 140 click 1"));
    ASSERT_TRUE(overlay.WaitFor([&] { return !overlay.Events(WindowEvent::kLeftDown).empty(); }));
    EXPECT_EQ(overlay.Events(WindowEvent::kLeftDown)[0].x, 10);
    EXPECT_EQ(overlay.Events(WindowEvent::kLeftDown)[0].y, 10);
    EXPECT_EQ(below.Events(WindowEvent::kLeftDown).size(), 1u);
}

TEST_F(Win32Overlay, ADragMovesTheOverlayWithTheMouseUntilTheButtonIsLetGo) {
    platform::win32::Win32OverlayShell shell;
    TestWindow overlay(OverlaySetup());
    ASSERT_TRUE(shell.MakeOverlay(overlay.handle(), kMagenta));
    ASSERT_TRUE(ScreenShows(screen, kOverlayAt, {10, 10}, OverlayOverPattern));

    std::atomic<bool> dragging{false};
    std::atomic<bool> dragged{false};
    overlay.OnLeftDown([&] {
        dragging = true;
        dragged = shell.BeginDrag(overlay.handle());
        dragging = false;
    });
    // The engine bound to the desktop moves the mouse in screen pixels.
    ASSERT_TRUE(kit->Bind(platform::kDesktopWindow, 0, 0, 0, 0, 1));
    kit->MoveTo(kOverlayAt.x + 10, kOverlayAt.y + 10);
    kit->LeftDown();
    ASSERT_TRUE(overlay.WaitFor([&] { return dragging.load(); }));
    for (int step = 1; step <= 10; ++step) {
        kit->MoveTo(kOverlayAt.x + 10 + step * 15, kOverlayAt.y + 10 + step * 7);
        Sleep(15);
    }
    kit->LeftUp();
    ASSERT_TRUE(overlay.WaitFor([&] { return dragged.load(); }));
    EXPECT_FALSE(dragging.load());
    EXPECT_EQ(screen.ClientToScreen(overlay.handle(), {0, 0}),
              (platform::Point{kOverlayAt.x + 150, kOverlayAt.y + 70}));
    EXPECT_FALSE(shell.BeginDrag(platform::kNoWindow));
}

}  // namespace
}  // namespace kelvane::testing
