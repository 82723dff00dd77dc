// The main window's created event in order, the small-screen rule, the move
// label by 1.txt, hotkeys reaching the window's thread, and the exit sequence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <algorithm>
#include <fstream>
#include <thread>

#include "app/created_event.h"
#include "app/exit_sequence.h"
#include "app/overlay_program.h"
#include "app/overlay_window.h"
#include "app/recipe_strip_window.h"
#include "text/gbk.h"
#include "ui/qt_app.h"
#include "ui/recording_services.h"

namespace kelvane::testing {
namespace {

using ::testing::ElementsAre;

class CreatedEvent : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        runDirectory = FreshFolder("created");
        WritePicture(runDirectory / "hero" / "冰魄.png", 0x3060c0);
        WritePicture(runDirectory / "hero" / "云雀.png", 0x30c060);
        WritePicture(runDirectory / "equipment" / "拳套.png", 0xc06030);
        services.library.lineupTexts = {text::Gbk("甲|*冰魄|*云雀"), text::Gbk("乙|*云雀")};
        services.library.lineupNames = {text::Gbk("甲"), text::Gbk("乙")};
        services.usageText = text::Gbk("助手被使用：41人次");
        ASSERT_NE(overlay.window(), nullptr);
        ASSERT_NE(strip.window(), nullptr);
    }

    template <typename T = QWidget>
    T* Control(const char* name) {
        return overlay.Control<T>(name);
    }
    bool TimerRuns(const char* name, int periodMs) {
        const QTimer* timer = overlay.Timer(name);
        return timer && timer->isActive() && timer->interval() == periodMs;
    }
    void Run() { app::RunCreatedEvent(overlay, strip, services, runDirectory, state); }

    QApplication& application = TestApplication();  // before any widget
    std::filesystem::path runDirectory;
    RecordingServices services;
    app::OverlayWindow overlay;
    app::RecipeStripWindow strip;
    app::AppState state;
};

TEST_F(CreatedEvent, RunsItsStepsInOrder) {
    // What the windows look like at the moment of each call.
    std::vector<std::string> seen;
    services.onCall = [&](const std::string& call) {
        if (call == "load line-ups") {
            seen.push_back("strip at " +
                           std::to_string(strip.window()->x() - overlay.window()->x()) + "," +
                           std::to_string(strip.window()->y()) + " height " +
                           std::to_string(strip.window()->height()));
        } else if (call == "online counter") {
            seen.push_back("line-ups listed " +
                           std::to_string(Control<QComboBox>("组合框1")->count()));
        } else if (call == "bind overlay") {
            seen.push_back("usage " + Control<QLabel>("标签15")->text().toStdString() +
                           (TimerRuns("时钟1", 12000) ? ", counter running" : ""));
        } else if (call.rfind("sound", 0) == 0) {
            seen.push_back(
                "champions " + std::to_string(Control<QListWidget>("选择列表框1")->count()) +
                ", choosers " + std::to_string(Control<QComboBox>("组合框_主C")->count()));
        }
    };
    Run();

    EXPECT_THAT(services.calls,
                ElementsAre("hotkey 116", "hotkey 117", "hotkey 118", "load line-ups",
                            "online counter", "usage text", "bind overlay", "dictionary pzzk.txt",
                            "sound :/sounds/startup.wav"));
    EXPECT_THAT(
        seen, ElementsAre("strip at 0,24 height 62", "line-ups listed 2",
                          "usage 助手被使用：41人次, counter running", "champions 2, choosers 0"));
    EXPECT_EQ(strip.window()->isHidden(), true);
    EXPECT_EQ(app::Control<QTabWidget>(strip.window(), "选择夹1")->currentIndex(), 9);

    EXPECT_EQ(state.lineupNames, services.library.lineupNames);
    EXPECT_EQ(state.lineupTexts, services.library.lineupTexts);
    EXPECT_EQ(Control<QComboBox>("组合框1")->itemText(1), QString::fromUtf8("乙"));
    // The choosers list the pictures' base names with nothing selected.
    for (const char* name : {"组合框_主C", "组合框6号"}) {
        EXPECT_EQ(Control<QComboBox>(name)->count(), 2) << name;
        EXPECT_EQ(Control<QComboBox>(name)->currentIndex(), -1) << name;
    }
    EXPECT_EQ(Control<QComboBox>("组合框_副C3")->itemText(0), QString::fromUtf8("拳套"));
    const QListWidgetItem* first = Control<QListWidget>("选择列表框1")->item(0);
    EXPECT_EQ(first->checkState(), Qt::Unchecked);
    EXPECT_TRUE(first->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(overlay.Timer("时钟_自动D牌")->isActive());
    EXPECT_FALSE(overlay.Timer("时钟_自动拿牌")->isActive());
}

struct ScreenCase {
    int width;
    int height;
    int small;
};

class ScreenSize : public CreatedEvent, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenSize, BindsAndStartsTheReadersOnlyOnAFullSizeScreen) {
    const ScreenCase c = GetParam();
    overlay.window()->resize(c.width, c.height);
    Run();
    EXPECT_EQ(state.smallScreen, c.small);
    const bool bound = std::find(services.calls.begin(), services.calls.end(), "bind overlay") !=
                       services.calls.end();
    const bool dictionary = std::find(services.calls.begin(), services.calls.end(),
                                      "dictionary pzzk.txt") != services.calls.end();
    EXPECT_EQ(bound, !c.small);
    EXPECT_EQ(dictionary, !c.small);
    EXPECT_EQ(TimerRuns("时钟_判断游戏进度", 1000), !c.small);
    EXPECT_EQ(TimerRuns("时钟2", 200), !c.small);
    EXPECT_TRUE(TimerRuns("时钟1", 12000));
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenSize,
                         ::testing::Values(ScreenCase{1920, 1080, 0}, ScreenCase{1920, 1000, 0},
                                           ScreenCase{1600, 1200, 0}, ScreenCase{1919, 1079, 1},
                                           ScreenCase{1280, 720, 1}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST_F(CreatedEvent, MoveLabelShowsOnlyWithTheMarkerFile) {
    Run();
    EXPECT_TRUE(Control("标签_移动")->isHidden());

    app::OverlayWindow second;
    app::RecipeStripWindow secondStrip;
    std::ofstream(runDirectory / "1.txt") << "";
    app::RunCreatedEvent(second, secondStrip, services, runDirectory, state);
    EXPECT_FALSE(second.Control("标签_移动")->isHidden());

    // A folder of that name or another case is not the marker.
    app::OverlayWindow third;
    app::RecipeStripWindow thirdStrip;
    std::filesystem::remove(runDirectory / "1.txt");
    std::filesystem::create_directory(runDirectory / "1.txt");
    std::ofstream(runDirectory / "1.TXT") << "";
    app::RunCreatedEvent(third, thirdStrip, services, runDirectory, state);
    EXPECT_TRUE(third.Control("标签_移动")->isHidden());
}

TEST_F(CreatedEvent, EmptyFoldersAndLibraryLeaveTheChoosersEmpty) {
    runDirectory = FreshFolder("empty");
    services.library = {};
    Run();
    EXPECT_EQ(Control<QComboBox>("组合框1")->count(), 0);
    EXPECT_EQ(Control<QListWidget>("选择列表框1")->count(), 0);
    EXPECT_EQ(Control<QComboBox>("组合框_主C1")->count(), 0);
    EXPECT_TRUE(state.lineupTexts.empty());
}

TEST_F(CreatedEvent, HotkeysRunTheirSwitchOnTheWindowsThread) {
    Run();
    ASSERT_EQ(services.hotkeyHandlers.size(), 3u);
    std::vector<std::pair<int, QThread*>> switches;
    QObject::connect(&overlay, &app::OverlayWindow::switchRequested, &overlay,
                     [&](int key) { switches.emplace_back(key, QThread::currentThread()); });
    std::thread worker([&] {
        services.hotkeyHandlers[0]();
        services.hotkeyHandlers[2]();
    });
    worker.join();
    EXPECT_TRUE(switches.empty());  // nothing ran on the worker
    QCoreApplication::processEvents();
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0].first, 116);
    EXPECT_EQ(switches[1].first, 118);
    EXPECT_EQ(switches[0].second, overlay.thread());
}

TEST_F(CreatedEvent, StripWindowFollowsTheOverlaysLeftButKeepsItsRow) {
    // Created centred on the screen, whatever its size.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(overlay.window()->pos(),
              screen.topLeft() + QPoint((screen.width() - 1920) / 2, (screen.height() - 1080) / 2));
    Run();
    EXPECT_EQ(strip.window()->pos(), QPoint(overlay.window()->x(), 24));
    overlay.window()->move(100, 0);
    QCoreApplication::processEvents();
    overlay.PlaceStripWindow();
    EXPECT_EQ(strip.window()->pos(), QPoint(100, 24));
    overlay.window()->move(100, 300);
    overlay.PlaceStripWindow();
    EXPECT_EQ(strip.window()->pos(), QPoint(100, 24));
}

// Once the strip window and its owner are gone, moving the overlay must not
// reach for them (AddressSanitizer reports any use of the freed owner).
TEST_F(CreatedEvent, AStripWindowThatIsGoneIsLeftAlone) {
    auto gone = std::make_unique<app::RecipeStripWindow>();
    overlay.SetStripWindow(gone.get());
    overlay.PlaceStripWindow();
    EXPECT_EQ(gone->window()->pos(), QPoint(overlay.window()->x(), 24));
    gone->Destroy();
    gone.reset();
    overlay.window()->move(120, 0);
    QCoreApplication::processEvents();
    overlay.PlaceStripWindow();
    EXPECT_EQ(overlay.window()->pos(), QPoint(120, 0));
}

TEST_F(CreatedEvent, ExitSequenceDestroysTheStripThenSoundsAndMarksOffline) {
    Run();
    services.calls.clear();
    bool stripGoneAtSound = false;
    services.onCall = [&](const std::string& call) {
        if (call.rfind("sound", 0) == 0) stripGoneAtSound = strip.window() == nullptr;
    };
    // Events keep being handled during the wait.
    bool handled = false;
    QTimer::singleShot(10, [&] { handled = true; });
    QElapsedTimer clock;
    clock.start();
    app::RunExitSequence(strip, services, 200);
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(stripGoneAtSound);
    EXPECT_THAT(services.calls, ElementsAre("sound :/sounds/exit.wav", "offline mark"));
}

// The mark runs off the window's thread: the wait outlasts it when it ends
// late, and the loop keeps turning meanwhile.
TEST_F(CreatedEvent, ExitSequenceWaitsForAnOfflineMarkThatEndsLate) {
    Run();
    services.holdOfflineMark = true;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QTimer::singleShot(500, [&] { services.heldOfflineMark(); });
    QElapsedTimer clock;
    clock.start();
    app::RunExitSequence(strip, services, 200);
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_GT(ticks, 10);
}

// A worker of a hotkey that fired calls into the windows, so the hotkeys
// stop while both are still there.
TEST(OverlayProgram, HotkeysStopBeforeEitherWindowGoes) {
    TestApplication();
    RecordingServices services;
    {
        app::OverlayProgram program(services);
        ASSERT_TRUE(program.loaded());
        program.Start(nullptr, FreshFolder("program"));
        for (QWidget* window : {program.overlay().window(), program.strip().window()}) {
            const std::string gone = window->objectName().toStdString() + " gone";
            QObject::connect(window, &QObject::destroyed,
                             [&services, gone] { services.Record(gone); });
        }
        services.calls.clear();
    }
    ASSERT_FALSE(services.calls.empty());
    EXPECT_EQ(services.calls.front(), "stop hotkeys");
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "stop hotkeys"), 1);
    EXPECT_EQ(std::count_if(services.calls.begin(), services.calls.end(),
                            [](const std::string& call) { return call.ends_with(" gone"); }),
              2);
}

}  // namespace
}  // namespace kelvane::testing
