// The program's own services on a real X server: the hotkeys hear the
// display's key events, so a tap far shorter than a poll fires; a key held
// at the start fires nothing until pressed again; asked to, they poll and
// say so once. They end with StopHotkeys, which the program runs before its
// windows go: a worker still running then would call into a window that has
// gone.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "app/colour_key_shape.h"
#include "app/live_services.h"
#include "app/overlay_program.h"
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

// Counts the timer and paint events of the window's thread, by receiver.
class WakeCount : public QObject {
  public:
    std::map<std::string, int> timers;
    std::map<std::string, int> paints;
    int Total(const std::map<std::string, int>& counts) const {
        int total = 0;
        for (const auto& [name, count] : counts) total += count;
        return total;
    }
    std::string Said() const {
        std::string said;
        for (const auto* counts : {&timers, &paints})
            for (const auto& [name, count] : *counts)
                said += name + " " + std::to_string(count) + "\n";
        return said;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++timers[Name(watched)];
        if (event->type() == QEvent::Paint) ++paints[Name(watched)];
        return false;
    }

  private:
    static std::string Name(QObject* object) {
        return std::string(object->metaObject()->className()) + " " +
               object->objectName().toStdString();
    }
};

// The whole overlay as the program runs it, left alone: its thread wakes for
// the form's timers (时钟2 five times a second, the odds once, the online
// count every 12 s) and nothing else, no hotkey poll among them, and with
// nothing on the screen for it to show it paints nothing.
TEST_F(LiveServicesOnX, TheIdleOverlayWakesOnlyForItsTimersAndPaintsNothing) {
    const std::filesystem::path runDirectory = FreshFolder("live-services-idle");
    app::LiveServices services(runDirectory);
    app::OverlayProgram program(services);
    ASSERT_TRUE(program.loaded());
    services.AttachOverlay(&program.overlay());
    program.Start(services.screenKit(), runDirectory);
    program.overlay().window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(program.overlay().window()));
    QTest::qWait(1000);
    ASSERT_NE(program.overlay().shape(), nullptr);
    const int shapes = program.overlay().shape()->shapesSet();

    WakeCount count;
    QCoreApplication::instance()->installEventFilter(&count);
    QEventLoop idle;
    QTimer::singleShot(2000, &idle, &QEventLoop::quit);
    idle.exec();
    QCoreApplication::instance()->removeEventFilter(&count);

    // About 12 for the form's timers, and the one that ends the wait.
    EXPECT_LE(count.Total(count.timers), 16) << count.Said();
    EXPECT_EQ(count.Total(count.paints), 0) << count.Said();
    EXPECT_EQ(program.overlay().shape()->shapesSet(), shapes);
}

}  // namespace
}  // namespace kelvane::testing
