#include <gtest/gtest.h>

#include <set>

#include "lineup/lineup.h"
#include "text/gbk.h"
#include "unit/lineup/run_folder.h"

namespace {

using kelvane::lineup::AddPanelSlots;
using kelvane::lineup::DisplaySlots;
using kelvane::lineup::PictureFolder;
using kelvane::lineup::ShowLineup;
using kelvane::platform::PathFromUtf8;
using kelvane::text::Gbk;

TEST(PicturesTest, PicturePathsStayInsideTheirFolder) {
    const std::filesystem::path run = "/opt/kelvane";
    EXPECT_EQ(PicturePath(run, PictureFolder::kHero, Gbk("赤焰")),
              run / "hero" / PathFromUtf8("赤焰.png"));
    EXPECT_EQ(PicturePath(run, PictureFolder::kEquipment, Gbk("拳套")),
              run / "equipment" / PathFromUtf8("拳套.png"));
    // "D:x" is a drive-relative path on Windows: joined to the folder it would
    // leave it, so no system takes it.
    for (const std::string name :
         {"", "..", "../secret", "a/b", "/etc/x", "..\\x", "D:x", "C:\\x", ":", "a:b"}) {
        EXPECT_TRUE(PicturePath(run, PictureFolder::kHero, name).empty()) << name;
        EXPECT_TRUE(PicturePath(run, PictureFolder::kEquipment, name).empty()) << name;
    }
    EXPECT_TRUE(PicturePath(run, PictureFolder::kNone, "x").empty());

    // A name from the store cannot pull a picture from elsewhere.
    RunFolder folder;
    folder.Write("secret.png", "PRIVATE");
    folder.Write("hero/x.png", "PNG-x");
    EXPECT_EQ(PictureBytes(folder.path(), PictureFolder::kHero, "x"), "PNG-x");
    EXPECT_EQ(PictureBytes(folder.path(), PictureFolder::kHero, "../secret"), "");
    EXPECT_EQ(PictureBytes(folder.path(), PictureFolder::kHero, "missing"), "");
    // The choosers list x.PNG as x; its picture is found under that name.
    folder.Write("hero/Upper.PNG", "PNG-upper");
    EXPECT_EQ(PictureBytes(folder.path(), PictureFolder::kHero, "Upper"), "PNG-upper");
    EXPECT_EQ(PictureBytes(folder.path(), PictureFolder::kHero, "upper"), "PNG-upper");
    EXPECT_EQ(PictureBytes(folder.path(), PictureFolder::kHero, "Uppe"), "");
}

TEST(PicturesTest, ChooserListsAreBaseNamesInFileSystemOrder) {
    RunFolder run;
    run.Write("hero/赤焰.png", "a");
    run.Write("hero/Upper.PNG", "b");
    run.Write("hero/notes.txt", "c");
    run.Write("hero/.png", "d");  // no base name: not a champion
    run.Write("equipment/拳套.png", "e");

    std::vector<std::string> expected;
    for (const std::string& file : RunFolder::ListInOrder(run.path() / "hero")) {
        if (file == "notes.txt" || file == ".png") continue;
        expected.push_back(Gbk(file.substr(0, file.size() - 4)));
    }
    EXPECT_EQ(ListPictureNames(run.path(), PictureFolder::kHero), expected);
    EXPECT_EQ(ListPictureNames(run.path(), PictureFolder::kEquipment),
              (std::vector<std::string>{Gbk("拳套")}));
    RunFolder empty;
    EXPECT_TRUE(ListPictureNames(empty.path(), PictureFolder::kHero).empty());
}

TEST(PicturesTest, SlotTablesNameEveryControlOnce) {
    std::set<std::string_view> names;
    int field = 2;
    for (const auto& slot : DisplaySlots()) {
        EXPECT_EQ(slot.field, field++);
        const bool hero = slot.field <= 3 || slot.field >= 10;
        EXPECT_EQ(slot.folder, hero ? PictureFolder::kHero : PictureFolder::kEquipment);
        names.insert(slot.pictureBox);
        names.insert(slot.label);
    }
    for (const auto& slot : AddPanelSlots()) {
        names.insert(slot.comboBox);
        names.insert(slot.pictureBox);
    }
    EXPECT_EQ(names.size(), 14u * 4);
    EXPECT_EQ(DisplaySlots()[0].pictureBox, "图片框_主C");
    EXPECT_EQ(DisplaySlots()[13].label, "透明标签_挂件6");
    EXPECT_EQ(AddPanelSlots()[0].pictureBox, "图片框_主c7");
    EXPECT_EQ(AddPanelSlots()[13].pictureBox, "图片框30");
}

TEST(PicturesTest, ShowingALineUpFillsFields2To15WithPicturesAndCaptions) {
    RunFolder run;
    run.Write("hero/紫电.png", "PNG-zidian");
    run.Write("hero/柳笛.png", "PNG-liudi");
    run.Write("equipment/拳套.png", "PNG-quantao");
    // 副C has no picture; 主C2 is empty; likes and contributor are not shown.
    const std::string local =
        Gbk("名|*紫电|*无图|*暴风之剑|*|*拳套|*|*|*|*青岚|*白狐|*墨鸦|*石卫|*铁牛|*柳笛|*-|*-");
    const auto contents = ShowLineup(local, run.path());
    ASSERT_EQ(contents.size(), 14u);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        EXPECT_EQ(contents[i].slot, &DisplaySlots()[i]);
    }
    EXPECT_EQ(contents[0].caption, Gbk("紫电"));
    EXPECT_EQ(contents[0].pictureBytes, "PNG-zidian");
    EXPECT_EQ(contents[0].picturePath, run.Path("hero/紫电.png"));
    EXPECT_EQ(contents[1].caption, Gbk("无图"));  // name shown, picture cleared
    EXPECT_TRUE(contents[1].pictureBytes.empty());
    EXPECT_TRUE(contents[1].picturePath.empty());
    EXPECT_EQ(contents[3].caption, "");  // empty field: both cleared
    EXPECT_TRUE(contents[3].picturePath.empty());
    EXPECT_EQ(contents[4].pictureBytes, "PNG-quantao");  // equipment folder
    EXPECT_EQ(contents[13].caption, Gbk("柳笛"));
    EXPECT_EQ(contents[13].pictureBytes, "PNG-liudi");

    // A server text whose last fields are empty shows the same way; so does
    // a text cut short.
    const std::string server = local.substr(0, local.size() - 4) + "|*";
    ASSERT_EQ(kelvane::lineup::SplitFields(server).size(), 16u);
    const auto again = ShowLineup(server, run.path());
    for (std::size_t i = 0; i < contents.size(); ++i) {
        EXPECT_EQ(again[i].caption, contents[i].caption);
        EXPECT_EQ(again[i].pictureBytes, contents[i].pictureBytes);
    }
    const auto shortText = ShowLineup(Gbk("名|*紫电"), run.path());
    ASSERT_EQ(shortText.size(), 14u);
    EXPECT_EQ(shortText[0].caption, Gbk("紫电"));
    EXPECT_EQ(shortText[13].caption, "");
}

}  // namespace
