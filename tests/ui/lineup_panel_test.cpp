// The line-up panel shows a chosen line-up with pictures and captions; the
// add panel previews its choices and saves lib/NAME.ini, refusing what it
// cannot save.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <fstream>

#include "app/created_event.h"
#include "app/lineup_panel.h"
#include "app/overlay_window.h"
#include "app/recipe_strip_window.h"
#include "platform/profile.h"
#include "text/gbk.h"
#include "ui/qt_app.h"
#include "ui/recording_services.h"

namespace kelvane::testing {
namespace {

class LineupPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        runDirectory = FreshFolder("lineup");
        WritePicture(runDirectory / "hero" / "冰魄.png", 0x3060c0);
        WritePicture(runDirectory / "hero" / "云雀.png", 0x30c060);
        WritePicture(runDirectory / "equipment" / "拳套.png", 0xc06030);
        // A server line-up (empty contributor, no second carry) and a local one.
        services.library.lineupTexts = {
            text::Gbk("甲|*冰魄|*|*拳套|*无此装备|*|*|*|*|*云雀|*|*|*|*|*|*12|*"),
            text::Gbk("乙|*云雀|*冰魄|*|*|*|*|*|*|*|*|*|*|*|*|*-|*-")};
        services.library.lineupNames = {text::Gbk("甲"), text::Gbk("乙")};
        app::RunCreatedEvent(overlay, strip, services, runDirectory, state);
        panel = std::make_unique<app::LineupPanel>(overlay, state, services, runDirectory);
    }

    QLabel* Label(const char* name) { return overlay.Control<QLabel>(name); }
    bool HasPicture(const char* name) {
        const QLabel* box = Label(name);
        return box && !box->pixmap().isNull();
    }
    void Choose(const char* combo, int index) {
        auto* box = overlay.Control<QComboBox>(combo);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    void Click(const char* button) { overlay.Control<QAbstractButton>(button)->click(); }

    QApplication& application = TestApplication();  // before any widget
    std::filesystem::path runDirectory;
    RecordingServices services;
    app::OverlayWindow overlay;
    app::RecipeStripWindow strip;
    app::AppState state;
    std::unique_ptr<app::LineupPanel> panel;
};

TEST_F(LineupPanelTest, ChoosingALineupShowsItsSlots) {
    Choose("组合框1", 0);
    EXPECT_EQ(Label("透明标签_主C")->text(), QString::fromUtf8("冰魄"));
    EXPECT_TRUE(HasPicture("图片框_主C"));
    EXPECT_EQ(Label("透明标签_副C")->text(), QString());
    EXPECT_FALSE(HasPicture("图片框_副C"));
    EXPECT_TRUE(HasPicture("图片框_主C1"));
    // A name without a picture is still shown; its picture box is cleared.
    EXPECT_EQ(Label("透明标签_主C2")->text(), QString::fromUtf8("无此装备"));
    EXPECT_FALSE(HasPicture("图片框_主C2"));
    EXPECT_EQ(Label("透明标签_挂件1")->text(), QString::fromUtf8("云雀"));

    // The second line-up replaces every slot, pictures included.
    Choose("组合框1", 1);
    EXPECT_EQ(Label("透明标签_主C")->text(), QString::fromUtf8("云雀"));
    EXPECT_EQ(Label("透明标签_副C")->text(), QString::fromUtf8("冰魄"));
    EXPECT_FALSE(HasPicture("图片框_主C1"));
    EXPECT_EQ(Label("透明标签_主C2")->text(), QString());
    EXPECT_EQ(Label("透明标签_挂件1")->text(), QString());
}

TEST_F(LineupPanelTest, ChoosersPreviewTheirChoice) {
    Choose("组合框_副C", 1);
    EXPECT_TRUE(HasPicture("图片框_副c4"));
    Choose("组合框_主C3", 0);
    EXPECT_TRUE(HasPicture("图片框27"));
    EXPECT_FALSE(HasPicture("图片框_主c7"));
}

TEST_F(LineupPanelTest, AddPanelOpensAndCloses) {
    QWidget* addPanel = overlay.Control("外形框_本地阵容");
    overlay.Control("按钮4")->setEnabled(false);
    Click("按钮1");
    EXPECT_FALSE(addPanel->isHidden());
    EXPECT_TRUE(overlay.Control("按钮4")->isEnabled());
    Click("按钮3");
    EXPECT_TRUE(addPanel->isHidden());
}

TEST_F(LineupPanelTest, SaveWritesTheLineupAndClosesThePanel) {
    Click("按钮1");
    overlay.Control<QLineEdit>("编辑框2")->setText(QString::fromUtf8("新阵容"));
    Choose("组合框_主C", 0);
    Choose("组合框_副C1", 0);
    Click("按钮4");

    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], "写入本地配置成功，重启助手载入");
    EXPECT_TRUE(overlay.Control("外形框_本地阵容")->isHidden());
    const std::filesystem::path file = runDirectory / "lib" / "新阵容.ini";
    const std::string champion =
        overlay.Control<QComboBox>("组合框_主C")->itemText(0).toStdString();
    EXPECT_EQ(platform::ReadProfileString(text::Gbk("本地阵容"), text::Gbk("主C"), "?", file),
              text::Gbk(champion));
    EXPECT_EQ(platform::ReadProfileString(text::Gbk("本地阵容"), text::Gbk("副C1"), "?", file),
              text::Gbk("拳套"));
    // Choosers without a choice are written as empty values.
    EXPECT_EQ(platform::ReadProfileString(text::Gbk("本地阵容"), text::Gbk("挂件6号"), "?", file),
              "");
}

TEST_F(LineupPanelTest, RefusedNamesWriteNothingAndKeepThePanelOpen) {
    const char* names[] = {"", "../逃出", "a/b", "/tmp/绝对"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        services.messages.clear();
        Click("按钮1");
        overlay.Control<QLineEdit>("编辑框2")->setText(QString::fromUtf8(name));
        Click("按钮4");
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].rfind("写入本地配置失败", 0), 0u) << services.messages[0];
        EXPECT_FALSE(overlay.Control("外形框_本地阵容")->isHidden());
    }
    EXPECT_FALSE(std::filesystem::exists(runDirectory / "逃出.ini"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/绝对.ini"));
    EXPECT_TRUE(!std::filesystem::exists(runDirectory / "lib") ||
                std::filesystem::is_empty(runDirectory / "lib"));
}

TEST_F(LineupPanelTest, NameOutsideGbkIsRefused) {
    Click("按钮1");
    overlay.Control<QLineEdit>("编辑框2")->setText(QString::fromUtf8("阵容😀"));
    Click("按钮4");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].rfind("写入本地配置失败", 0), 0u);
    EXPECT_FALSE(overlay.Control("外形框_本地阵容")->isHidden());
}

TEST_F(LineupPanelTest, NoLibFolderThatCanBeMadeIsReportedAsAFailure) {
    std::ofstream(runDirectory / "lib") << "a file where the folder should be";
    Click("按钮1");
    overlay.Control<QLineEdit>("编辑框2")->setText(QString::fromUtf8("无处可存"));
    Click("按钮4");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].rfind("写入本地配置失败", 0), 0u) << services.messages[0];
    EXPECT_FALSE(overlay.Control("外形框_本地阵容")->isHidden());
    EXPECT_TRUE(std::filesystem::is_regular_file(runDirectory / "lib"));
}

TEST_F(LineupPanelTest, ReadOnlyFileIsReportedAsAFailure) {
    // Refused for every user: the superuser could write the file, but a file
    // without write bits is the player's wish to keep it.
    const std::filesystem::path file = runDirectory / "lib" / "只读.ini";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "[x]\r\nk=v\r\n";
    chmod(file.c_str(), 0444);
    Click("按钮1");
    overlay.Control<QLineEdit>("编辑框2")->setText(QString::fromUtf8("只读"));
    Click("按钮4");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].rfind("写入本地配置失败", 0), 0u);
    EXPECT_FALSE(overlay.Control("外形框_本地阵容")->isHidden());
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[x]\r\nk=v\r\n");
}

}  // namespace
}  // namespace kelvane::testing
