// The buying switches, the odds strip and the recipe panels on the real
// overlay over the practice shop: the overlay captures the screen through
// itself, reads it with a dictionary learned from the shop's screen, and acts
// through XTest; the hotkeys are polled from the X key map as in the program.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/colour_key_shape.h"
#include "app/overlay_window.h"
#include "e2e/xtest_keys.h"
#include "engine/screen_kit.h"
#include "features/qt/feature_controls.h"
#include "hotkeys/hotkey_table.h"
#include "platform/x11/x11_platform.h"
#include "text/gbk.h"
#include "ui/qt_app.h"
#include "x11/shop_process.h"
#include "x11/test_window.h"

namespace kelvane::testing {
namespace {

class QtPoll : public hotkeys::PollTimer {
  public:
    void Start(int periodMs, std::function<void()> tick) override {
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
        timer_.start(periodMs);
    }

  private:
    QTimer timer_;
};

void Pump(int durationMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class FeaturesOnShop : public ::testing::Test {
  protected:
    std::filesystem::path folder;
    std::unique_ptr<ShopProcess> shop;
    std::unique_ptr<app::OverlayWindow> overlay;
    std::unique_ptr<platform::x11::X11Platform> x11;
    std::unique_ptr<engine::ScreenKit> kit;
    std::unique_ptr<features::FeatureControls> controls;
    std::unique_ptr<QtPoll> poll;
    std::unique_ptr<hotkeys::HotkeyTable> hotkeys;
    std::unique_ptr<XTestKeys> keys;

    void SetUp() override {
        TestApplication();
        keys = std::make_unique<XTestKeys>(TestDisplay());
        ASSERT_TRUE(keys->Connected());
        folder = std::filesystem::path(KELVANE_BINARY_DIR) / "tests" / "e2e" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
        // The dictionary learned off the game-style shop's screen, as
        // scripts/run-dir.sh makes the sample one.
        std::filesystem::copy_file(KELVANE_LEARNED_DICTIONARY, folder / "pzzk.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        shop = ShopProcess::StartSample(KELVANE_SHOP, KELVANE_SOURCE_DIR,
                                        (folder / "stderr.txt").string(), ShopProcess::Look::Game);
        shop->Send("shop - - - - -");
        shop->Send("level 1");
        Pump(500);

        overlay = std::make_unique<app::OverlayWindow>();
        ASSERT_NE(overlay->window(), nullptr);
        overlay->ApplyColourKey();
        auto* list = overlay->Control<QListWidget>("选择列表框1");
        for (const char* name : {"白狐", "赤焰", "青岚", "墨鸦", "石卫"}) {
            auto* item = new QListWidgetItem(QString::fromUtf8(name), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        overlay->window()->show();
        Pump(800);
        // The player clicks into the game, which then has the keyboard.
        keys->Click(1700, 400);
        Pump(200);

        x11 = std::make_unique<platform::x11::X11Platform>(TestDisplay().c_str());
        ASSERT_TRUE(x11->Connected());
        kit = std::make_unique<engine::ScreenKit>(x11->services());
        ASSERT_TRUE(kit->Bind(static_cast<platform::WindowHandle>(overlay->window()->winId()), 0, 0,
                              0, 0, 1));
        ASSERT_EQ(kit->SetDictionary(0, (folder / "pzzk.txt").string()), 1);
        controls =
            std::make_unique<features::FeatureControls>(overlay->window(), kit.get(), [](bool) {});
        QObject::connect(overlay.get(), &app::OverlayWindow::switchRequested, controls.get(),
                         &features::FeatureControls::RunHotkeySwitch);
        poll = std::make_unique<QtPoll>();
        hotkeys = std::make_unique<hotkeys::HotkeyTable>(*x11->services().keys, *poll);
        for (int key : {116, 117, 118}) {
            app::OverlayWindow* window = overlay.get();
            hotkeys->RegisterHotkey([window, key](std::int32_t) { window->RequestSwitch(key); },
                                    key);
        }
        overlay->SetTimerPeriod("时钟_判断游戏进度", 1000);
        overlay->SetTimerPeriod("时钟2", 200);
    }

    void TearDown() override {
        if (hotkeys) hotkeys->JoinWorkers();
        hotkeys.reset();
        controls.reset();
        kit.reset();
        overlay.reset();
        shop.reset();
        keys.reset();
    }

    // A key held long enough for the 10 ms poll to see it, then let go.
    void Press(const char* key) {
        keys->Send(key, true);
        Pump(80);
        keys->Send(key, false);
        Pump(50);
    }

    void Tick(const char* name) {
        auto* list = overlay->Control<QListWidget>("选择列表框1");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QString::fromUtf8(name))
                list->item(i)->setCheckState(Qt::Checked);
    }

    // The shop's next line while the overlay keeps running; empty after the time.
    std::string NextShopLine(int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            const std::string line = shop->ReadLine(20);
            if (!line.empty()) return line;
            Pump(20);
        }
        return {};
    }

    QString Caption(const char* button) {
        return overlay->Control<QAbstractButton>(button)->text();
    }
    bool Visible(const char* name) { return overlay->Control(name)->isVisible(); }
    QString Text(const char* label) { return overlay->Control<QLabel>(label)->text(); }

    bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            Pump(20);
        }
        return condition();
    }
};

TEST_F(FeaturesOnShop, F6BuysTheHigherTickedOfTwoNamesInTheShop) {
    Tick("墨鸦");
    Tick("白狐");  // higher in the list, to the right in the shop
    shop->Send("shop 赤焰 墨鸦 - 白狐 石卫");
    Pump(300);
    Press("F6");
    EXPECT_EQ(Caption("按钮_自动拿牌"), QString::fromUtf8("关闭自动拿牌"));
    EXPECT_EQ(NextShopLine(3000), "bought 白狐");
    EXPECT_EQ(NextShopLine(1500), "bought 墨鸦");
    Press("F6");
    EXPECT_EQ(Caption("按钮_自动拿牌"), QString::fromUtf8("开启自动拿牌"));
    shop->Send("shop 墨鸦 - - - -");
    EXPECT_EQ(NextShopLine(1500), "");  // off: nothing more is bought
}

TEST_F(FeaturesOnShop, F5BuysThenRerolls) {
    Tick("青岚");
    shop->Send("roster 紫电");  // rerolls bring nothing wanted
    shop->Send("shop - - 青岚 - -");
    Pump(300);
    Press("F5");
    EXPECT_EQ(NextShopLine(3000), "bought 青岚");
    EXPECT_EQ(NextShopLine(1500), "reroll");
    EXPECT_EQ(NextShopLine(1500), "");  // nothing wanted: no more purchases, no rerolls
    Press("F5");
    EXPECT_EQ(Caption("按钮_自动D牌"), QString::fromUtf8("开启自动D牌"));
}

TEST_F(FeaturesOnShop, NothingWantedInTheShopDoesNothing) {
    Tick("白狐");
    shop->Send("shop 赤焰 青岚 - 墨鸦 石卫");
    Pump(300);
    Press("F5");
    EXPECT_EQ(Caption("按钮_自动D牌"), QString::fromUtf8("关闭自动D牌"));
    EXPECT_EQ(NextShopLine(2000), "");
    Press("F5");
}

TEST_F(FeaturesOnShop, F7TicksTheLineupsChampionsAndBuysOne) {
    // The line-up panel shows the chosen line-up's champions in these labels.
    overlay->Control<QLabel>("透明标签_主C")->setText(QString::fromUtf8("石卫"));
    overlay->Control<QLabel>("透明标签_副C")->setText(QString::fromUtf8("赤焰"));
    Tick("白狐");  // the player's own tick is replaced by the line-up's
    shop->Send("shop - - - - 石卫");
    Pump(300);
    Press("F7");
    auto* list = overlay->Control<QListWidget>("选择列表框1");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(4)->checkState(), Qt::Checked);
    EXPECT_FALSE(overlay->Control<QAbstractButton>("按钮_自动拿牌")->isEnabled());
    EXPECT_EQ(NextShopLine(3000), "bought 石卫");
    Press("F7");
    EXPECT_TRUE(overlay->Control<QAbstractButton>("按钮_自动拿牌")->isEnabled());
}

TEST_F(FeaturesOnShop, LevelShowsAndHidesTheOddsStrip) {
    shop->Send("level 6");
    ASSERT_TRUE(WaitFor([&] { return Visible("图片框_卡池概率"); }, 4000));
    EXPECT_EQ(Text("透明标签_1费"), "25%");
    EXPECT_EQ(Text("透明标签_2费"), "35%");
    EXPECT_EQ(Text("透明标签_3费"), "30%");
    EXPECT_EQ(Text("透明标签_4费"), "10%");
    EXPECT_EQ(Text("透明标签_5费"), "-");
    shop->Send("level 2");
    EXPECT_TRUE(WaitFor([&] { return !Visible("图片框_卡池概率"); }, 4000));
}

TEST_F(FeaturesOnShop, ItemNameShowsItsRecipePanel) {
    shop->Send("item 女神之泪");
    ASSERT_TRUE(WaitFor([&] { return Visible("外形框_女神泪滴"); }, 3000));
    EXPECT_FALSE(Visible("外形框_大剑"));
    // The panel lies partly in the region read; what it shows must not
    // change the reading.
    Pump(1500);
    EXPECT_TRUE(Visible("外形框_女神泪滴"));
    shop->Send("item");
    EXPECT_TRUE(WaitFor([&] { return !Visible("外形框_女神泪滴"); }, 3000));
}

// Counts the paint events of one window's widgets, and says which of them
// were shown or hidden meanwhile.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget* window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int paints = 0;
    std::string said;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_)
            return false;
        if (event->type() == QEvent::Paint) ++paints;
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            said += (event->type() == QEvent::Show ? " shown " : " hidden ") +
                    watched->objectName().toStdString();
        return false;
    }

  private:
    QWidget* window_;
};

// Every tick reads the item or the level again and sets what it found; while
// the screen stays the same nothing drawn changes, and nothing is repainted.
// (Each is shown alone: the odds strip lies inside the region the item name
// is read from.)
TEST_F(FeaturesOnShop, ARecipePanelOrOddsStripThatStaysTheSameIsNotRepainted) {
    struct Case {
        const char* shop;
        const char* shown;
        int durationMs;
    } cases[] = {
        {"item 女神之泪", "外形框_女神泪滴", 1200},  // six recipe ticks
        {"item", nullptr, 0},
        {"level 6", "图片框_卡池概率", 2200},  // two level ticks
    };
    for (const Case& c : cases) {
        shop->Send(c.shop);
        if (!c.shown) {
            Pump(600);
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return Visible(c.shown); }, 4000)) << c.shop;
        // Showing it repaints, reshapes the window and repaints what the
        // server exposes; under sanitizers and a busy machine that may take a
        // few of the loop's turns between ticks.
        for (int settle = 0; settle < 10; ++settle) {
            PaintCount quiet(overlay->window());
            Pump(500);
            if (quiet.paints == 0) break;
        }
        const int shapes = overlay->shape()->shapesSet();
        PaintCount count(overlay->window());
        Pump(c.durationMs);
        EXPECT_EQ(count.paints, 0) << c.shop << ":" << count.said;
        EXPECT_EQ(overlay->shape()->shapesSet(), shapes) << c.shop;
        EXPECT_TRUE(Visible(c.shown)) << c.shop;
    }
}

TEST(CheckList, ArrowsMoveAndSpaceTicks) {
    TestApplication();
    app::OverlayWindow overlay;
    features::FeatureControls controls(overlay.window(), nullptr, [](bool) {});
    auto* list = overlay.Control<QListWidget>("选择列表框1");
    for (const char* name : {"白狐", "赤焰", "青岚"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    EXPECT_EQ(list->focusPolicy(), Qt::StrongFocus);
    list->setCurrentRow(0);
    for (Qt::Key key :
         {Qt::Key_Down, Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_Up, Qt::Key_Space}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
        QCoreApplication::sendEvent(list, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &release);
    }
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);  // ticked, then unticked
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    controls.RunSwitch(features::BuyingMode::kAutoPick);
    EXPECT_EQ(controls.wantedList(), text::Gbk("青岚"));
}

}  // namespace
}  // namespace kelvane::testing
