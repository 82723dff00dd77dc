#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hotkeys/hotkey_table.h"
#include "support/manual_timer.h"
#include "win32/win32_fixture.h"

namespace kelvane::testing {
namespace {

using Win32Input = Win32Engine;

platform::InputRecord KeyRecord(int virtualKey, bool down) {
    platform::InputRecord record;
    record.kind = platform::InputKind::Keyboard;
    record.key.virtualKey = static_cast<std::uint16_t>(virtualKey);
    record.key.flags = down ? 0 : platform::kKeyUp;
    return record;
}

TEST_F(Win32Input, AClickAndADoubleClickLandAtTheirClientPoints) {
    TestWindow window({.position = {230, 170}, .client = {300, 200}});
    ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
    kit->MoveTo(50, 60);
    kit->LeftClick();
    ASSERT_TRUE(window.WaitFor([&] { return !window.Events(WindowEvent::kLeftDown).empty(); }));
    const WindowEvent press = window.Events(WindowEvent::kLeftDown)[0];
    EXPECT_EQ(press.x, 50);
    EXPECT_EQ(press.y, 60);

    // The far corner; the second press of a double click arrives as one.
    kit->MoveTo(299, 199);
    kit->LeftDoubleClick();
    ASSERT_TRUE(
        window.WaitFor([&] { return !window.Events(WindowEvent::kLeftDoubleClick).empty(); }));
    const auto presses = window.Events(WindowEvent::kLeftDown);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[1].x, 299);
    EXPECT_EQ(presses[1].y, 199);
    const WindowEvent second = window.Events(WindowEvent::kLeftDoubleClick)[0];
    EXPECT_EQ(second.x, 299);
    EXPECT_EQ(second.y, 199);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 230 + 299);
    EXPECT_EQ(cursor.y, 170 + 199);
}

TEST_F(Win32Input, KeyPressSixtyEightReachesTheFocusedWindowWithItsScanCode) {
    TestWindow window({.client = {300, 200}});
    ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
    const int scanCode = platform.services().input->ScanCodeOf(68);
    EXPECT_EQ(scanCode, static_cast<int>(MapVirtualKeyW(68, MAPVK_VK_TO_VSC)));
    EXPECT_NE(scanCode, 0);

    kit->KeyPress(68);
    kit->KeyPress(68, 2);
    ASSERT_TRUE(window.WaitFor([&] { return window.Typed().size() >= 3; }));
    EXPECT_EQ(window.Typed(), "ddd");
    const auto downs = window.Events(WindowEvent::kKeyDown);
    ASSERT_EQ(downs.size(), 3u);
    for (const WindowEvent& down : downs) {
        EXPECT_EQ(down.virtualKey, 68);
        EXPECT_EQ(down.scanCode, scanCode);
    }
}

TEST_F(Win32Input, KeyStateSeesAKeyInjectedWithSendInput) {
    platform::InputSink& input = *platform.services().input;
    platform::KeyState& keys = *platform.services().keys;
    input.Send(KeyRecord(VK_F5, true));
    EXPECT_TRUE(keys.IsKeyDown(116));
    EXPECT_FALSE(keys.IsKeyDown(117));
    input.Send(KeyRecord(VK_F5, false));
    EXPECT_FALSE(keys.IsKeyDown(116));
    for (int outside : {0, -1, 256, 116 + 256}) EXPECT_FALSE(keys.IsKeyDown(outside)) << outside;
}

TEST_F(Win32Input, AHeldF5FiresItsRecordOnce) {
    platform::InputSink& input = *platform.services().input;
    ManualTimer timer;
    hotkeys::HotkeyTable table{*platform.services().keys, timer};
    std::atomic<int> fired{0};
    table.RegisterHotkey([&](int) { ++fired; }, 116);
    auto pollFor = [&](int polls) {
        for (int i = 0; i < polls; ++i) {
            timer.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(timer.periodMs));
        }
    };
    pollFor(3);
    input.Send(KeyRecord(VK_F5, true));
    pollFor(20);
    table.JoinWorkers();
    EXPECT_EQ(fired.load(), 1);
    input.Send(KeyRecord(VK_F5, false));
    pollFor(3);
    input.Send(KeyRecord(VK_F5, true));
    pollFor(3);
    input.Send(KeyRecord(VK_F5, false));
    table.JoinWorkers();
    EXPECT_EQ(fired.load(), 2);
}

}  // namespace
}  // namespace kelvane::testing
