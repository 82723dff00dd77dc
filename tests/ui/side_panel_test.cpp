// The top bar's panel buttons, the trait browsers, the support picture and
// the recipe strip's icon row on the real forms, offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <set>

#include "app/overlay_window.h"
#include "app/recipe_strip_controls.h"
#include "app/recipe_strip_window.h"
#include "app/side_panel_controls.h"
#include "ui/qt_app.h"
#include "ui/recording_services.h"

namespace kelvane::testing {
namespace {

class SidePanelTest : public ::testing::Test {
  protected:
    void SetUp() override { strip.Created(0, 24); }

    void Click(const char* button) { overlay.Control<QAbstractButton>(button)->click(); }
    // The panels open now, by control name; the strip window as "RecipeStripWindow".
    std::set<std::string> Open() {
        std::set<std::string> open;
        for (const char* name :
             {"图片框_种族", "图片框_职业", "图片框_阵容推荐", "图片框_赌狗", "图片框24"})
            if (!overlay.Control(name)->isHidden()) open.insert(name);
        if (!strip.window()->isHidden()) open.insert("RecipeStripWindow");
        return open;
    }

    QApplication& application = TestApplication();  // before any widget
    RecordingServices services;
    app::OverlayWindow overlay;
    app::RecipeStripWindow strip;
    app::AppState state;
    app::SidePanelControls controls{overlay, strip, services, state};
};

using Names = std::set<std::string>;

TEST_F(SidePanelTest, BarButtonsKeepOnePanelOpenWithTheirExceptions) {
    EXPECT_EQ(Open(), Names{});
    Click("图形按钮1");
    EXPECT_EQ(Open(), Names{"图片框_种族"});
    Click("图形按钮2");
    EXPECT_EQ(Open(), Names{"图片框_职业"});
    Click("图形按钮2");
    EXPECT_EQ(Open(), Names{});

    Click("图形按钮1");
    Click("图形按钮6");
    EXPECT_EQ(Open(), (Names{"图片框_种族", "图片框24"}));
    Click("图形按钮6");
    EXPECT_EQ(Open(), Names{"图片框_种族"});
    EXPECT_EQ(services.calls, (std::vector<std::string>{"sound :/sounds/picture_panel.wav",
                                                        "sound :/sounds/picture_panel.wav"}));

    Click("图形按钮5");
    EXPECT_EQ(Open(), (Names{"图片框_种族", "RecipeStripWindow"}));
    EXPECT_EQ(strip.window()->height(), 62);
    Click("图形按钮4");
    EXPECT_EQ(Open(), Names{"图片框_赌狗"});
    Click("图形按钮3");
    EXPECT_EQ(Open(), Names{"图片框_阵容推荐"});
    Click("图形按钮5");
    EXPECT_EQ(Open(), Names{"RecipeStripWindow"});
    Click("图形按钮5");
    EXPECT_EQ(Open(), Names{});
}

TEST_F(SidePanelTest, SmallScreenKeepsTheGambleModeShut) {
    state.smallScreen = 1;
    for (int press = 0; press < 2; ++press) Click("图形按钮4");
    EXPECT_EQ(services.messages,
              (std::vector<std::string>(2, "对不起，您的分辨率小于1920*1080，无法开启赌狗模式")));
    EXPECT_EQ(Open(), Names{});
    Click("图形按钮3");
    EXPECT_EQ(Open(), Names{"图片框_阵容推荐"});
}

TEST_F(SidePanelTest, TraitButtonsTurnTheirBrowsersPages) {
    Click("图形按钮1");
    Click("图形按钮_约德尔人");
    EXPECT_EQ(overlay.Control<QTabWidget>("选择夹1")->currentIndex(), 13);
    Click("图形按钮2");
    Click("图形按钮_浪人1");
    EXPECT_EQ(overlay.Control<QTabWidget>("选择夹2")->currentIndex(), 9);
    EXPECT_EQ(Open(), Names{"图片框_职业"});
    // Opening the origins again shows the page last chosen there.
    Click("图形按钮1");
    EXPECT_EQ(overlay.Control<QTabWidget>("选择夹1")->currentIndex(), 13);
}

TEST_F(SidePanelTest, TraitPagesCarryTheirTextsAndPortraits) {
    const auto* origins = overlay.Control<QTabWidget>("选择夹1");
    const auto* classes = overlay.Control<QTabWidget>("选择夹2");
    ASSERT_EQ(origins->count(), 14);
    ASSERT_EQ(classes->count(), 10);
    EXPECT_EQ(origins->tabText(13), "14");
    EXPECT_EQ(
        overlay.Control<QLabel>("透明标签1")->text(),
        QString::fromUtf8("部署多个恶魔英雄可以使他们获得恶魔的普攻有40%几率灼烧目标20法力并为"
                          "恶魔本身回复15/30/45法力。"));
    EXPECT_EQ(overlay.Control<QLabel>("透明标签24")->text(),
              QString::fromUtf8("元素使的攻击提供双倍法力值，在战斗开始时召唤一个元素魔像"));
    // The description of the first class sits on the taller page box.
    EXPECT_EQ(overlay.Control("图片框_恶魔介绍1")->height(), 268);
    EXPECT_EQ(overlay.Control("透明标签15")->parentWidget()->objectName(), "图片框_恶魔介绍1");
    int portraits = 0;
    for (const QLabel* box : overlay.window()->findChildren<QLabel*>())
        if (box->objectName().contains(QString::fromUtf8("头像")) && !box->pixmap().isNull())
            ++portraits;
    EXPECT_EQ(portraits, 100);  // two traits for each of the 50 sample champions
    EXPECT_FALSE(overlay.Control<QLabel>("图片框24")->pixmap().isNull());
}

TEST(RecipeStripForm, NinePagesOfNineRowsAgreeBothWays) {
    TestApplication();
    app::RecipeStripWindow strip;
    auto* pages = app::Control<QTabWidget>(strip.window(), "选择夹1");
    ASSERT_EQ(pages->count(), 10);
    auto text = [&](int page, int row) {
        const QString name = QString::fromUtf8("透明标签_页%1行%2_效果").arg(page + 1).arg(row + 1);
        const auto* label = app::Control<QLabel>(strip.window(), name);
        return label ? label->text() : QString();
    };
    std::set<QString> distinct;
    for (int page = 0; page < 9; ++page) {
        for (int row = 0; row < 9; ++row) {
            EXPECT_FALSE(text(page, row).isEmpty()) << page << " " << row;
            EXPECT_EQ(text(page, row), text(row, page)) << page << " " << row;
            distinct.insert(text(page, row));
        }
    }
    EXPECT_EQ(distinct.size(), 45u);
    for (int icon = 0; icon < 9; ++icon) {
        const QString inner = QString::fromUtf8(app::StripIconBoxName(icon));
        const auto* box = app::Control<QLabel>(strip.window(), inner);
        ASSERT_NE(box, nullptr) << icon;
        EXPECT_EQ(box->size(), QSize(56, 56));
    }
}

class RecipeStripControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        strip.Created(0, 24);
        strip.window()->show();
    }
    QWidget* Icon(int icon) { return app::Control(strip.window(), app::StripIconBoxName(icon)); }
    void Move(int icon, int x, int y) {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, y), Icon(icon)->mapToGlobal(QPointF(x, y)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Icon(icon), &event);
    }
    void Release(int icon) {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(5, 5),
                          Icon(icon)->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Icon(icon), &event);
    }
    int Page() { return app::Control<QTabWidget>(strip.window(), "选择夹1")->currentIndex(); }
    int Height() { return strip.window()->height(); }

    QApplication& application = TestApplication();
    app::RecipeStripWindow strip;
    app::RecipeStripControls controls{strip};
};

TEST_F(RecipeStripControlsTest, TheUnfoldedWindowShowsAllNineRowsAndTheIcons) {
    Move(8, 10, 10);
    for (const char* name : {"透明标签_页9行9_效果", "图片框_页9行9_成品"}) {
        const QWidget* last = app::Control(strip.window(), name);
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(last->isVisible()) << name;
        EXPECT_LE(last->mapTo(strip.window(), QPoint(0, last->height())).y(), 620) << name;
    }
    for (int icon = 0; icon < 9; ++icon)
        EXPECT_FALSE(static_cast<QLabel*>(Icon(icon))->pixmap().isNull()) << icon;
}

TEST_F(RecipeStripControlsTest, PointerUnfoldsTheIconsPageAndLeavingFolds) {
    EXPECT_EQ(Height(), 62);
    EXPECT_EQ(Page(), 9);
    Move(3, 56, 56);  // the far corner counts as inside
    EXPECT_EQ(Height(), 620);
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(QWidget::mouseGrabber(), Icon(3));
    Move(3, 20, 200);  // down onto the unfolded page
    EXPECT_EQ(Height(), 62);
    EXPECT_EQ(Page(), 9);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    Move(3, 50, 10);
    Move(3, 62, 10);  // across onto icon 5
    Move(4, 1, 10);
    EXPECT_EQ(Page(), 4);
    EXPECT_EQ(QWidget::mouseGrabber(), Icon(4));
    Move(4, -1, 10);
}

TEST_F(RecipeStripControlsTest, ClicksFoldAndUnfoldThePointedIcon) {
    for (int icon : {0, 3, 8}) {
        SCOPED_TRACE(icon);
        Move(icon, 10, 10);
        Release(icon);
        EXPECT_EQ(Height(), 62);
        EXPECT_EQ(Page(), 9);
        Release(icon);
        EXPECT_EQ(Height(), 620);
        EXPECT_EQ(Page(), icon);
        Move(icon, 10, 100);
        EXPECT_EQ(Height(), 62);
    }
}

}  // namespace
}  // namespace kelvane::testing
