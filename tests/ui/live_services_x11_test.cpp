// The program's own services on a real X server: the hotkeys hear the
// display's key events, so a tap far shorter than a poll fires; a key held
// at the start fires nothing until pressed again; asked to, they poll and
// say so once. They end with StopHotkeys, which the program runs before its
// windows go: a worker still running then would call into a window that has
// gone.
#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/live_services.h"
#include "ui/qt_app.h"

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kelvane::testing {
namespace {

constexpr int kVirtualKeyF9 = 0x78;

class LiveServicesOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }
    void MoveF9(bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_F9), down ? True : False,
                          CurrentTime);
        XSync(display, False);
        QTest::qWait(200);  // a few polls see it
    }
    void PressF9() {
        MoveF9(true);
        MoveF9(false);
    }
    // Down and up in one request: a few microseconds, which no poll sees.
    void TapF9() {
        const KeyCode code = XKeysymToKeycode(display, XK_F9);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        QTest::qWait(200);
    }

    Display* display = nullptr;
};

TEST_F(LiveServicesOnX, StopHotkeysWaitsForRunningWorkersAndEndsThePoll) {
    app::LiveServices services(FreshFolder("live-services"));
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    services.RegisterHotkey(kVirtualKeyF9, [&] {
        ++started;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ++finished;
    });

    PressF9();
    ASSERT_EQ(started.load(), 1);
    EXPECT_EQ(finished.load(), 0);  // still at work when the program ends

    services.StopHotkeys();
    EXPECT_EQ(finished.load(), 1);

    // No poll after the stop: a press fires nothing, and neither does a key
    // registered late.
    services.RegisterHotkey(kVirtualKeyF9, [&] { ++started; });
    PressF9();
    EXPECT_EQ(started.load(), 1);
}

TEST_F(LiveServicesOnX, ATapOfMicrosecondsFiresItsHotkey) {
    app::LiveServices services(FreshFolder("live-services-tap"));
    std::atomic<int> fired{0};
    services.RegisterHotkey(kVirtualKeyF9, [&] { ++fired; });
    TapF9();
    services.StopHotkeys();
    EXPECT_EQ(fired.load(), 1);
}

TEST_F(LiveServicesOnX, AKeyHeldAtTheStartFiresOnlyOncePressedAgain) {
    MoveF9(true);
    app::LiveServices services(FreshFolder("live-services-held"));
    std::atomic<int> fired{0};
    services.RegisterHotkey(kVirtualKeyF9, [&] { ++fired; });
    QTest::qWait(200);
    MoveF9(false);
    EXPECT_EQ(fired.load(), 0);
    PressF9();
    services.StopHotkeys();
    EXPECT_EQ(fired.load(), 1);
}

TEST_F(LiveServicesOnX, AskedToPollTheyPollAndSaySoOnce) {
    qputenv("KELVANE_HOTKEYS", "poll");
    ::testing::internal::CaptureStderr();
    std::atomic<int> fired{0};
    {
        app::LiveServices services(FreshFolder("live-services-poll"));
        services.RegisterHotkey(kVirtualKeyF9, [&] { ++fired; });
        services.RegisterHotkey(kVirtualKeyF9 + 1, [] {});
        PressF9();
        services.StopHotkeys();
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    qunsetenv("KELVANE_HOTKEYS");
    EXPECT_EQ(fired.load(), 1);
    const std::string line = "the hotkeys are polled every 10 ms";
    const std::size_t at = said.find(line);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
}

}  // namespace
}  // namespace kelvane::testing
