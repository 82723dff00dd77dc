// Finding the lines of names on a shop Qt's painter drew: every name once,
// nothing for a sold card, the length from the width, at any threshold near
// the feature's.
#include <gtest/gtest.h>

#include "features/text_regions.h"
#include "label/labelling.h"
#include "label/painted_shop.h"
#include "label/text_lines.h"

namespace kelvane::label {
namespace {

using testing::PaintShop;

int Characters(const std::string& utf8) {
    return static_cast<int>(QString::fromUtf8(utf8.c_str()).size());
}

class ShopLines : public ::testing::TestWithParam<bool> {};

TEST_P(ShopLines, FindsEveryNameOnceAndNoneOnASoldCard) {
    // Seed 0 puts the first name highest and nearest the level beside it.
    for (const int seed : {0, 3}) {
        SCOPED_TRACE(seed);
        const auto shop = PaintShop({"雪狼", "烈阳女皇", "", "川小儿", "紫霞仙子"}, 6, "暴风之剑",
                                    seed, GetParam());
        const engine::CaptureBuffer picture = shop.picture.Capture();
        for (const char* colour : {"#110", "#121", "#140", "#155"}) {
            SCOPED_TRACE(colour);
            const auto lines =
                FindTextLines(picture, PlaceArea(features::kShopNames, picture), colour);
            std::vector<std::string> found;
            for (const TextLine& line : lines) {
                const testing::ShopText* text = shop.TextAt(line.box);
                ASSERT_NE(text, nullptr) << "a line where nothing was drawn at x " << line.box.x1;
                found.push_back(text->utf8);
                // A Chinese name's length from its width alone.
                if (text->utf8 != "6级") {
                    EXPECT_EQ(line.Characters(), Characters(text->utf8)) << text->utf8;
                }
            }
            // The level stands inside the shop strip, left of the cards.
            EXPECT_EQ(found,
                      (std::vector<std::string>{"6级", "雪狼", "烈阳女皇", "川小儿", "紫霞仙子"}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WholeAndQuarterPixels, ShopLines, ::testing::Bool());

TEST(TextLines, ThePlacesSeeOnlyTheirOwnText) {
    const auto shop = PaintShop({"雪狼", "", "", "", ""}, 7, "反曲之弓", 1);
    const engine::CaptureBuffer picture = shop.picture.Capture();
    for (const auto& [region, text] :
         {std::pair{features::kLevelBand, "7级"}, std::pair{features::kItemName, "反曲之弓"}}) {
        const auto lines = FindTextLines(picture, PlaceArea(region, picture), region.colour);
        ASSERT_EQ(lines.size(), 1u) << text;
        ASSERT_NE(shop.TextAt(lines[0].box), nullptr);
        EXPECT_EQ(shop.TextAt(lines[0].box)->utf8, text);
    }
}

TEST(TextLines, KeepsOnlyLineSizedForeground) {
    testing::PaintedPicture picture(300, 100);
    picture.Text({"雪狼", 10, 10, 0xFFFFFF, false}, 8);    // too low for a line of names
    picture.Text({"雪狼", 60, 10, 0xFFFFFF, false}, 48);   // too high
    picture.Text({"|", 10, 75, 0xFFFFFF, false}, 20);      // too narrow
    picture.Text({"赤焰", 220, 40, 0xFFFFFF, false}, 20);  // kept
    const engine::CaptureBuffer captured = picture.Capture();
    const auto lines = FindTextLines(captured, {0, 0, 299, 99}, "#121");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(lines[0].box.x1, 220);
    EXPECT_EQ(lines[0].Characters(), 2);
    // Outside the picture: nothing, and no read past its end.
    EXPECT_TRUE(FindTextLines(captured, {400, 0, 500, 99}, "#121").empty());
    EXPECT_EQ(FindTextLines(captured, {-50, -50, 1000, 1000}, "#121").size(), 1u);
}

}  // namespace
}  // namespace kelvane::label
