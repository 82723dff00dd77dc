// The two forms hold every control the program and its features address,
// with the form name, kind, place, size and visibility at load.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>
#include <memory>

#include "app/forms.h"
#include "lineup/lineup.h"
#include "ui/qt_app.h"

namespace kelvane::testing {
namespace {

struct Expected {
    const char* name;
    const char* parent;  // the control it lies on; null: the window itself
    const char* kind;    // a Qt class it inherits
    int x, y, width, height;
    bool visible;
};

// The main window's layout: top-level controls and the panels the program
// fills (positions of children are relative to their panel).
const Expected kMainControls[] = {
    {"图片框2", nullptr, "QLabel", -6, 0, 734, 32, true},
    {"图形按钮1", "图片框2", "QAbstractButton", 0, 0, 72, 24, true},
    {"图形按钮2", "图片框2", "QAbstractButton", 72, 0, 72, 24, true},
    {"图形按钮3", "图片框2", "QAbstractButton", 144, 0, 72, 24, true},
    {"图形按钮4", "图片框2", "QAbstractButton", 216, 0, 72, 24, true},
    {"图形按钮5", "图片框2", "QAbstractButton", 288, 0, 72, 24, true},
    {"图形按钮6", "图片框2", "QAbstractButton", 360, 0, 72, 24, true},
    {"图形按钮7", "图片框2", "QAbstractButton", 432, 0, 72, 24, true},
    {"标签14", "图片框2", "QLabel", 503, 0, 111, 24, true},
    {"标签15", nullptr, "QLabel", 608, 0, 120, 24, true},
    {"标签_移动", nullptr, "QLabel", 0, 1056, 40, 24, true},
    {"图片框_赌狗", nullptr, "QLabel", 0, 24, 360, 488, false},
    {"图片框_阵容推荐", nullptr, "QLabel", 16, 25, 512, 455, false},
    {"图片框_职业", nullptr, "QLabel", 0, 24, 368, 358, false},
    {"图片框_种族", nullptr, "QLabel", 0, 24, 368, 358, false},
    {"图片框24", nullptr, "QLabel", 16, 24, 328, 488, false},
    {"外形框_本地阵容", nullptr, "QFrame", 920, 96, 579, 414, false},
    {"外形框_拳套", nullptr, "QFrame", 658, 720, 582, 152, false},
    {"外形框_金铲铲", nullptr, "QFrame", 658, 720, 582, 152, false},
    {"外形框_巨人腰带", nullptr, "QFrame", 658, 720, 582, 152, false},
    {"外形框_负极斗篷", nullptr, "QFrame", 658, 720, 582, 152, false},
    {"外形框_锁子甲", nullptr, "QFrame", 658, 720, 582, 152, false},
    {"外形框_女神泪滴", nullptr, "QFrame", 658, 720, 582, 152, false},
    {"外形框_无用大棒", nullptr, "QFrame", 658, 720, 582, 152, false},
    {"外形框_反曲之弓", nullptr, "QFrame", 658, 720, 582, 152, false},
    {"外形框_大剑", nullptr, "QFrame", 658, 720, 582, 152, false},
    {"图片框_卡池概率", nullptr, "QLabel", 406, 874, 338, 40, false},
    {"编辑框1", nullptr, "QLineEdit", 416, 576, 432, 24, false},
    // gamble-mode panel
    {"选择列表框1", "图片框_赌狗", "QListWidget", 4, 5, 192, 476, true},
    {"按钮_自动D牌", "图片框_赌狗", "QPushButton", 208, 8, 128, 40, true},
    {"按钮_自动拿牌", "图片框_赌狗", "QPushButton", 208, 56, 128, 40, true},
    {"按钮_阵容拿牌", "图片框_赌狗", "QPushButton", 208, 104, 128, 40, true},
    {"按钮_清空选中牌", "图片框_赌狗", "QPushButton", 208, 152, 128, 40, true},
    {"透明标签270", "图片框_赌狗", "QLabel", 204, 192, 152, 160, true},
    {"透明标签271", "图片框_赌狗", "QLabel", 203, 352, 144, 144, true},
    // shop odds strip
    {"透明标签_卡牌几率", "图片框_卡池概率", "QLabel", 10, 6, 312, 16, true},
    {"透明标签_1费", "图片框_卡池概率", "QLabel", 34, 22, 24, 16, true},
    {"透明标签_5费", "图片框_卡池概率", "QLabel", 288, 22, 24, 16, true},
    // line-up panel and add panel: the controls outside the slot tables
    {"组合框1", "图片框_阵容推荐", "QComboBox", 16, 12, 300, 26, true},
    {"按钮1", "图片框_阵容推荐", "QPushButton", 332, 10, 164, 30, true},
    {"编辑框2", "外形框_本地阵容", "QLineEdit", 130, 14, 220, 24, true},
    {"按钮4", "外形框_本地阵容", "QPushButton", 304, 360, 120, 32, true},
    {"按钮3", "外形框_本地阵容", "QPushButton", 432, 360, 136, 32, true},
};

const Expected kStripControls[] = {
    {"图片框17", nullptr, "QLabel", 0, -1, 60, 60, true},
    {"图片框18", "图片框17", "QLabel", 2, 2, 56, 56, true},
    {"图片框3", nullptr, "QLabel", 61, -1, 60, 60, true},
    {"图片框1", nullptr, "QLabel", 122, -1, 60, 60, true},
    {"图片框5", nullptr, "QLabel", 183, -1, 60, 60, true},
    {"图片框15", nullptr, "QLabel", 244, -1, 60, 60, true},
    {"图片框13", nullptr, "QLabel", 305, -1, 60, 60, true},
    {"图片框7", nullptr, "QLabel", 366, -1, 60, 60, true},
    {"图片框11", nullptr, "QLabel", 427, -1, 60, 60, true},
    {"图片框9", nullptr, "QLabel", 488, -1, 60, 60, true},
    {"图片框10", "图片框9", "QLabel", 3, 2, 56, 56, true},
    {"选择夹1", nullptr, "QTabWidget", -2, 59, 552, 600, true},
};

void CheckControls(const QWidget* root, const Expected* begin, const Expected* end) {
    for (const Expected* e = begin; e != end; ++e) {
        SCOPED_TRACE(e->name);
        const QWidget* control = app::Control(root, e->name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->inherits(e->kind)) << control->metaObject()->className();
        const QWidget* parent = e->parent ? app::Control(root, e->parent) : root;
        EXPECT_EQ(control->parentWidget(), parent);
        EXPECT_EQ(control->geometry(), QRect(e->x, e->y, e->width, e->height));
        EXPECT_EQ(!control->isHidden(), e->visible);
    }
}

class Forms : public ::testing::Test {
  protected:
    void SetUp() override { TestApplication(); }
};

TEST_F(Forms, MainWindowHoldsItsLayout) {
    std::unique_ptr<QWidget> window(app::BuildForm(app::Form::kMain));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(1920, 1080));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kelvane"));
    CheckControls(window.get(), std::begin(kMainControls), std::end(kMainControls));
    EXPECT_EQ(app::Control(window.get(), "标签_移动")->property("text").toString(),
              QString::fromUtf8("点我移动窗口"));
}

TEST_F(Forms, LineupPanelsHoldEverySlotTheLibraryNames) {
    std::unique_ptr<QWidget> window(app::BuildForm(app::Form::kMain));
    ASSERT_NE(window, nullptr);
    const QWidget* lineupPanel = app::Control(window.get(), "图片框_阵容推荐");
    for (const lineup::DisplaySlot& slot : lineup::DisplaySlots()) {
        SCOPED_TRACE(std::string(slot.pictureBox));
        const QWidget* picture = app::Control(window.get(), std::string(slot.pictureBox).c_str());
        const QWidget* label = app::Control(window.get(), std::string(slot.label).c_str());
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(picture->parentWidget(), lineupPanel);
        EXPECT_EQ(label->parentWidget(), lineupPanel);
        // The caption sits below its picture, and every slot fits the panel.
        EXPECT_GT(label->y(), picture->y());
        EXPECT_TRUE(QRect(QPoint(), lineupPanel->size()).contains(picture->geometry()));
        EXPECT_TRUE(QRect(QPoint(), lineupPanel->size()).contains(label->geometry()));
    }
    const QWidget* addPanel = app::Control(window.get(), "外形框_本地阵容");
    for (const lineup::AddPanelSlot& slot : lineup::AddPanelSlots()) {
        SCOPED_TRACE(std::string(slot.comboBox));
        const auto* combo =
            app::Control<QComboBox>(window.get(), std::string(slot.comboBox).c_str());
        const QWidget* preview = app::Control(window.get(), std::string(slot.pictureBox).c_str());
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(combo->parentWidget(), addPanel);
        EXPECT_EQ(preview->parentWidget(), addPanel);
        EXPECT_TRUE(QRect(QPoint(), addPanel->size()).contains(combo->geometry()));
        EXPECT_TRUE(QRect(QPoint(), addPanel->size()).contains(preview->geometry()));
        EXPECT_EQ(combo->count(), 0);
    }
}

TEST_F(Forms, StripWindowHoldsIconsAndTenPages) {
    std::unique_ptr<QWidget> window(app::BuildForm(app::Form::kRecipeStrip));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(547, 620));
    CheckControls(window.get(), std::begin(kStripControls), std::end(kStripControls));
    const auto* pages = app::Control<QTabWidget>(window.get(), "选择夹1");
    ASSERT_EQ(pages->count(), 10);
    for (int page = 0; page < 10; ++page)
        EXPECT_EQ(pages->tabText(page), QString::number(page + 1));
}

}  // namespace
}  // namespace kelvane::testing
