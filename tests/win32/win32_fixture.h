// The engine over the real Win32 backend under Wine, with boxes recorded
// instead of shown, and a check that waits for pixels to reach the screen.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/screen_kit.h"
#include "platform/fake/fake_messages.h"
#include "platform/win32/win32_platform.h"
#include "win32/test_window.h"

namespace kelvane::testing {

class Win32Engine : public ::testing::Test {
  protected:
    platform::win32::Win32Platform platform;
    platform::win32::Win32Screen& screen = *platform.screen();
    platform::fake::RecordingMessages messages;
    std::unique_ptr<engine::ScreenKit> kit;

    void SetUp() override {
        ASSERT_TRUE(platform.Connected());
        platform::Services services = platform.services();
        services.messages = &messages;
        kit = std::make_unique<engine::ScreenKit>(services);
    }
};

// Blue, green, red expected at screen (x, y).
using ExpectedPixel = std::function<void(int x, int y, std::uint8_t bgr[3])>;

// Copies the screen rectangle until every pixel is as expected, for up to
// timeoutMs (a window's paint reaches the X server a moment after it is
// drawn); reports the first wrong pixel of the last copy.
inline ::testing::AssertionResult ScreenShows(platform::Screen& screen, platform::Point origin,
                                              platform::Size size, const ExpectedPixel& expected,
                                              int timeoutMs = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        std::vector<std::uint8_t> bgr;
        if (!screen.CopyScreen(origin, size, bgr)) {
            return ::testing::AssertionFailure() << "the copy failed";
        }
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        for (int y = 0; y < size.height && result; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const std::uint8_t* got =
                    bgr.data() + (static_cast<std::size_t>(y) * size.width + x) * 3;
                std::uint8_t want[3];
                expected(origin.x + x, origin.y + y, want);
                if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
                    result = ::testing::AssertionFailure()
                             << "screen pixel (" << origin.x + x << ", " << origin.y + y << ") is "
                             << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << ", not "
                             << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
                    break;
                }
            }
        }
        if (result || std::chrono::steady_clock::now() >= deadline) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The pattern of a window whose client area starts at `client` on the screen.
inline ExpectedPixel PatternAt(platform::Point client) {
    return [client](int x, int y, std::uint8_t bgr[3]) {
        bgr[0] = PatternBlue(x - client.x, y - client.y);
        bgr[1] = PatternGreen(x - client.x, y - client.y);
        bgr[2] = PatternRed(x - client.x, y - client.y);
    };
}

}  // namespace kelvane::testing
