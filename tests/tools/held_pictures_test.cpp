// The held pictures of the three places the features read (shop strip,
// item-name region, level band) with the held sample dictionary, read with
// the features' colours and similarity.
#include <gtest/gtest.h>

#include "tools/tool_process.h"

namespace kelvane::ocr {
namespace {

using testing::RunOcr;
using testing::ToolResult;

const std::string kData = KELVANE_SOURCE_DIR "/tests/data/";

TEST(HeldPicturesTest, ReadTheirTextsWithTheFeaturesColours) {
    struct Case {
        std::string picture;
        std::string colour;
        std::vector<std::string> extra;
        std::string out;
    };
    const Case cases[] = {
        {"shop_strip.png", "#121", {}, "赤焰烈阳女皇雪狼铁骑统领紫霞仙子\n"},
        {"shop_strip.png", "#121", {"--rect", "440,0,1500,500"}, "雪狼铁骑统领紫霞仙子\n"},
        {"recipe_region.png", "#123", {}, "暴风之剑\n"},
        {"level_band.png", "#189", {}, "7级\n"},
        // A lower threshold lets the dimmer text in: the whole text no longer equals "7级".
        {"level_band.png", "#121", {}, "7级金铲铲\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"recognize", "--dict", kData + "sample_16px.txt",
                                      "--colour",  c.colour, "--similarity",
                                      "0.95"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(kData + c.picture);
        const ToolResult result = RunOcr(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.out) << c.picture << " " << c.colour;
    }
}

TEST(HeldPicturesTest, FindOnTheShopStrip) {
    const ToolResult result =
        RunOcr({"find", "--dict=" + kData + "sample_16px.txt", "--names", "云雀|雪狼|赤焰",
                "--colour=#121", "--similarity=0.95", kData + "shop_strip.png"});
    EXPECT_EQ(result.out, "533 148 2\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

}  // namespace
}  // namespace kelvane::ocr
