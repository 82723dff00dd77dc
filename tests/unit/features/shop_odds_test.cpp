#include "features/shop_odds.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "text/gbk.h"

namespace kelvane::features {
namespace {

using text::Gbk;

struct RecordingStrip : OddsStrip {
    int visible = -1;
    std::map<std::string, std::string> labels;
    std::vector<std::string> calls;
    void SetPanelVisible(bool v) override {
        visible = v ? 1 : 0;
        calls.push_back(v ? "show" : "hide");
    }
    void SetLabelText(const char* name, const std::string& text) override {
        labels[name] = text;
        calls.push_back(std::string(name) + " " + text::Utf8(text));
    }
};

TEST(ShopOdds, EveryRowAddsUpToAHundred) {
    for (const OddsRow& row : OddsTable()) {
        int sum = 0;
        for (const std::string& cell : row.cells)
            if (cell != "-") sum += std::stoi(cell);
        EXPECT_EQ(sum, 100) << text::Utf8(row.level);
    }
}

// Every level from the test's own copy of the table: the strip is shown,
// then the five labels are written from 1费 to 5费.
TEST(ShopOdds, EachLevelShowsItsRow) {
    const std::vector<std::pair<const char*, std::vector<const char*>>> table = {
        {"3级", {"70%", "25%", "5%", "-", "-"}},      {"4级", {"50%", "35%", "15%", "-", "-"}},
        {"5级", {"35%", "35%", "25%", "5%", "-"}},    {"6级", {"25%", "35%", "30%", "10%", "-"}},
        {"7级", {"20%", "30%", "33%", "15%", "2%"}},  {"8级", {"15%", "20%", "35%", "22%", "8%"}},
        {"9级", {"10%", "15%", "30%", "30%", "15%"}},
    };
    for (const auto& [level, cells] : table) {
        RecordingStrip strip;
        ApplyLevelReading(Gbk(level), strip);
        const std::vector<std::string> expected = {
            "show",
            std::string("透明标签_1费 ") + cells[0],
            std::string("透明标签_2费 ") + cells[1],
            std::string("透明标签_3费 ") + cells[2],
            std::string("透明标签_4费 ") + cells[3],
            std::string("透明标签_5费 ") + cells[4],
        };
        EXPECT_EQ(strip.calls, expected) << level;
    }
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
