#include <gtest/gtest.h>

#include <thread>

#include "hotkeys/hotkey_table.h"
#include "support/manual_timer.h"
#include "x11/x11_fixture.h"

namespace kelvane::testing {
namespace {

using X11Input = X11Engine;

TEST_F(X11Input, AClickLandsAtTheClientPointInTheWindow) {
    TestWindow window(300, 200);
    ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
    kit->MoveTo(50, 60);
    kit->LeftClick();
    ASSERT_TRUE(window.WaitFor([&] { return !window.clicks().empty(); }));
    EXPECT_EQ(window.clicks()[0].button, 1);
    EXPECT_EQ(window.clicks()[0].x, 50);
    EXPECT_EQ(window.clicks()[0].y, 60);

    kit->MoveTo(299, 199);
    kit->LeftDoubleClick();
    ASSERT_TRUE(window.WaitFor([&] { return window.clicks().size() == 3; }));
    EXPECT_EQ(window.clicks()[2].x, 299);
    EXPECT_EQ(window.clicks()[2].y, 199);
}

TEST_F(X11Input, KeyPressSixtyEightTypesD) {
    TestWindow window(300, 200);
    ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
    kit->KeyPress(68);
    kit->KeyPress(68, 2);
    ASSERT_TRUE(window.WaitFor([&] { return window.typed().size() >= 3; }));
    EXPECT_EQ(window.typed(), "ddd");
}

TEST_F(X11Input, KeyStateSeesAKeyHeldThroughXTest) {
    platform::KeyState& keys = *platform.services().keys;
    FakeKey("F5", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(keys.IsKeyDown(116));
    EXPECT_FALSE(keys.IsKeyDown(117));
    FakeKey("F5", false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(keys.IsKeyDown(116));
}

TEST_F(X11Input, KeyStateReadsMouseButtonsAndKeysTogether) {
    TestWindow window(300, 200);
    ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
    kit->MoveTo(50, 60);  // the presses land on the test window, not the desktop
    platform::KeyState& keys = *platform.services().keys;
    platform::KeySet wanted;
    for (int key : {1, 2, 4, 116, 117}) wanted.set(key);

    FakeButton(1, true);
    FakeKey("F5", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    platform::KeySet expected;
    expected.set(1);
    expected.set(116);
    EXPECT_EQ(keys.DownKeys(wanted), expected);
    EXPECT_TRUE(keys.IsKeyDown(1));
    EXPECT_FALSE(keys.IsKeyDown(2));
    platform::KeySet keyboardOnly;
    keyboardOnly.set(116);
    EXPECT_EQ(keys.DownKeys(keyboardOnly), keyboardOnly);  // no button outside the wanted set

    FakeButton(1, false);
    FakeButton(3, true);  // the right button is virtual key 2
    FakeKey("F5", false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    platform::KeySet right;
    right.set(2);
    EXPECT_EQ(keys.DownKeys(wanted), right);
    FakeButton(3, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(keys.DownKeys(wanted).none());
}

TEST_F(X11Input, AHeldF5FiresItsRecordOnce) {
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
    FakeKey("F5", true);
    pollFor(20);
    table.JoinWorkers();
    EXPECT_EQ(fired.load(), 1);
    FakeKey("F5", false);
    pollFor(3);
    FakeKey("F5", true);
    pollFor(3);
    FakeKey("F5", false);
    table.JoinWorkers();
    EXPECT_EQ(fired.load(), 2);
}

}  // namespace
}  // namespace kelvane::testing
