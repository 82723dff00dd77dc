#include "features/item_recipes.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "text/gbk.h"

namespace kelvane::features {
namespace {

using text::Gbk;

struct RecordingPanels : RecipePanels {
    std::map<std::string, bool> visible;
    int writes = 0;
    std::vector<std::string> order;
    void SetPanelVisible(const char* name, bool v) override {
        visible[name] = v;
        ++writes;
        order.push_back(name);
    }
    int ShownCount() const {
        int n = 0;
        for (const auto& [name, v] : visible) n += v;
        return n;
    }
};

// The test's own copy of the table: each item shows its panel and hides the
// other eight, all nine written in the table's order.
TEST(ItemRecipes, EachItemShowsItsPanelOnly) {
    const std::vector<std::pair<const char*, const char*>> table = {
        {"暴风之剑", "外形框_大剑"},     {"反曲之弓", "外形框_反曲之弓"},
        {"锁子甲", "外形框_锁子甲"},     {"女神之泪", "外形框_女神泪滴"},
        {"负极斗篷", "外形框_负极斗篷"}, {"巨人腰带", "外形框_巨人腰带"},
        {"金铲铲", "外形框_金铲铲"},     {"拳套", "外形框_拳套"},
        {"无用大棒", "外形框_无用大棒"},
    };
    std::vector<std::string> order;
    for (const auto& [item, panel] : table) order.push_back(panel);
    for (const auto& [item, panel] : table) {
        RecordingPanels panels;
        ApplyItemReading(Gbk(item), panels);
        EXPECT_EQ(panels.order, order) << item;
        EXPECT_EQ(panels.ShownCount(), 1) << item;
        EXPECT_TRUE(panels.visible[panel]) << item;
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
