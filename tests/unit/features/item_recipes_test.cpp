#include "features/item_recipes.h"

#include <gtest/gtest.h>

#include <map>

#include "text/gbk.h"

namespace kelvane::features {
namespace {

using text::Gbk;

struct RecordingPanels : RecipePanels {
    std::map<std::string, bool> visible;
    int writes = 0;
    void SetPanelVisible(const char* name, bool v) override {
        visible[name] = v;
        ++writes;
    }
    int ShownCount() const {
        int n = 0;
        for (const auto& [name, v] : visible) n += v;
        return n;
    }
};

TEST(ItemRecipes, EachItemShowsItsPanelOnly) {
    for (const RecipePanel& entry : kRecipePanels) {
        RecordingPanels panels;
        ApplyItemReading(Gbk(entry.item), panels);
        EXPECT_EQ(panels.writes, 9);
        EXPECT_EQ(panels.ShownCount(), 1);
        EXPECT_TRUE(panels.visible[entry.panel]) << entry.item;
    }
}

TEST(ItemRecipes, TearOfTheGoddessSelectsTheTearPanel) {
    RecordingPanels panels;
    ApplyItemReading(Gbk("女神之泪"), panels);
    EXPECT_TRUE(panels.visible["外形框_女神泪滴"]);
    EXPECT_EQ(panels.ShownCount(), 1);
}

TEST(ItemRecipes, InexactReadingsHideEveryPanel) {
    for (const char* reading : {"女神泪滴", "大剑", " 拳套", "拳套 ", "拳套拳套", "", "暴风之"}) {
        RecordingPanels panels;
        ApplyItemReading(Gbk("拳套"), panels);
        ApplyItemReading(Gbk(reading), panels);
        EXPECT_EQ(panels.ShownCount(), 0) << reading;
        EXPECT_EQ(panels.visible.size(), 9u);
    }
}

TEST(ItemRecipes, UtfEightBytesOfANameAreNotTheName) {
    EXPECT_EQ(RecipePanelIndex("拳套"), -1);  // the source's UTF-8, not GBK
    EXPECT_EQ(RecipePanelIndex(Gbk("拳套")), 7);
}

}  // namespace
}  // namespace kelvane::features
