#include "features/shop_odds.h"

#include <gtest/gtest.h>

#include <map>

#include "text/gbk.h"

namespace kelvane::features {
namespace {

using text::Gbk;

struct RecordingStrip : OddsStrip {
    int visible = -1;
    std::map<std::string, std::string> labels;
    void SetPanelVisible(bool v) override { visible = v ? 1 : 0; }
    void SetLabelText(const char* name, const std::string& text) override { labels[name] = text; }
};

TEST(ShopOdds, EveryRowAddsUpToAHundred) {
    for (const OddsRow& row : OddsTable()) {
        int sum = 0;
        for (const std::string& cell : row.cells)
            if (cell != "-") sum += std::stoi(cell);
        EXPECT_EQ(sum, 100) << text::Utf8(row.level);
    }
}

TEST(ShopOdds, LevelSixShowsItsRow) {
    RecordingStrip strip;
    ApplyLevelReading(Gbk("6级"), strip);
    EXPECT_EQ(strip.visible, 1);
    const std::map<std::string, std::string> expected = {{"透明标签_1费", "25%"},
                                                         {"透明标签_2费", "35%"},
                                                         {"透明标签_3费", "30%"},
                                                         {"透明标签_4费", "10%"},
                                                         {"透明标签_5费", "-"}};
    EXPECT_EQ(strip.labels, expected);
}

TEST(ShopOdds, OtherReadingsHideTheStripAndKeepTheLabels) {
    for (const char* reading : {"2级", "10级", "6 级", "", "级", "6级 ", "女神之泪"}) {
        RecordingStrip strip;
        ApplyLevelReading(Gbk("9级"), strip);
        ApplyLevelReading(Gbk(reading), strip);
        EXPECT_EQ(strip.visible, 0) << reading;
        EXPECT_EQ(strip.labels["透明标签_5费"], "15%") << reading;
    }
}

}  // namespace
}  // namespace kelvane::features
