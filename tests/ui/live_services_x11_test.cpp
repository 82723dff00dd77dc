// The program's own services on a real X server: the hotkeys they poll end
// with StopHotkeys, which the program runs before its windows go. A worker
// still running then would call into a window that has gone.
#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <chrono>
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
    void PressF9() {
        const KeyCode code = XKeysymToKeycode(display, XK_F9);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XSync(display, False);
        QTest::qWait(200);  // a few polls see it down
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

}  // namespace
}  // namespace kelvane::testing
