#include "engine/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>

#include "text/gbk.h"
#include "unit/engine/test_support.h"

namespace kelvane::engine {
namespace {

using testing::BlackPicture;
using testing::SetPixel;

// One pixel per grey value, neutral, so the grey of pixel i is greys[i].
CaptureBuffer GreyStrip(const std::vector<int>& greys) {
    CaptureBuffer picture = BlackPicture(static_cast<int>(greys.size()), 1);
    for (std::size_t i = 0; i < greys.size(); ++i) {
        const auto g = static_cast<std::uint8_t>(greys[i]);
        SetPixel(picture, static_cast<int>(i), 0, g, g, g);
    }
    return picture;
}

TEST(ColourTest, GreyOfPrimaryColours) {
    CaptureBuffer picture = BlackPicture(4, 1);
    SetPixel(picture, 0, 0, 0, 0, 255);  // red
    SetPixel(picture, 1, 0, 0, 255, 0);  // green
    SetPixel(picture, 2, 0, 255, 0, 0);  // blue
    SetPixel(picture, 3, 0, 255, 255, 255);
    ToGrey(picture);
    EXPECT_EQ(picture.Pixel(0, 0)[0], 76);
    EXPECT_EQ(picture.Pixel(1, 0)[0], 149);
    EXPECT_EQ(picture.Pixel(2, 0)[0], 29);
    EXPECT_EQ(picture.Pixel(3, 0)[0], 255);
    EXPECT_TRUE(picture.grey);
    // Only byte 0 changes, and only once.
    EXPECT_EQ(picture.Pixel(0, 0)[2], 255);
    ToGrey(picture);
    EXPECT_EQ(picture.Pixel(0, 0)[0], 76);
}

struct ThresholdCase {
    const char* colour;
    int invert;
    std::vector<int> greys;
    ForegroundMask expected;
};

class ThresholdFormTest : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(ThresholdFormTest, MarksForeground) {
    const ThresholdCase& c = GetParam();
    CaptureBuffer picture = GreyStrip(c.greys);
    EXPECT_EQ(Binarize(picture, c.colour, c.invert), c.expected) << c.colour;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ThresholdFormTest,
    ::testing::Values(
        ThresholdCase{"#123", 0, {122, 123, 255, 0}, {0, 1, 1, 0}},
        ThresholdCase{"#189", 0, {188, 189}, {0, 1}},
        ThresholdCase{"#123", 1, {122, 123, 0}, {1, 0, 1}}, ThresholdCase{"#0", 0, {0, 9}, {1, 1}},
        ThresholdCase{"#300", 0, {44, 45, 0}, {1, 0, 1}},
        ThresholdCase{"#510", 0, {254, 255}, {1, 0}}, ThresholdCase{"# 12abc", 0, {11, 12}, {0, 1}},
        ThresholdCase{"#", 0, {0, 1}, {1, 1}},
        // Mean 100.
        ThresholdCase{"#-1", 0, {0, 100, 200}, {0, 1, 1}},
        ThresholdCase{"#-2", 0, {0, 100, 200}, {1, 0, 0}},
        ThresholdCase{"#-3", 0, {10, 10, 200, 200, 190}, {0, 0, 1, 1, 1}},
        ThresholdCase{"#-4", 0, {10, 10, 200, 200, 190}, {1, 1, 0, 0, 0}},
        ThresholdCase{"#-3", 0, {77, 77, 77}, {1, 1, 1}},
        // Narrower than 16: the neighbourhood has no cells.
        ThresholdCase{"#-6", 0, {0, 255, 0, 30}, {0, 0, 0, 0}},
        ThresholdCase{"#-5", 0, {0, 255, 0, 30}, {1, 1, 1, 1}},
        // No threshold: every grey above 0.
        ThresholdCase{"#600", 0, {0, 1, 200}, {0, 1, 1}}, ThresholdCase{"#-7", 0, {0, 3}, {0, 1}},
        ThresholdCase{"#99999999999", 0, {0, 3}, {0, 1}}));

TEST(ColourTest, NoThresholdLeavesThePictureGrey) {
    CaptureBuffer picture = GreyStrip({0, 1, 200});
    SetPixel(picture, 1, 0, 1, 0, 0);
    Binarize(picture, "#600", 0);
    EXPECT_EQ(picture.Pixel(2, 0)[0], 200);
    EXPECT_TRUE(picture.grey);
}

TEST(ColourTest, NeighbourhoodRulesFindTheDarkPixel) {
    // 16 wide: the neighbourhood radius is 1.
    CaptureBuffer bright = BlackPicture(16, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) SetPixel(bright, x, y, 200, 200, 200);
    }
    SetPixel(bright, 5, 1, 0, 0, 0);
    CaptureBuffer copy = bright;
    const ForegroundMask darker = Binarize(bright, "#-6", 0);
    const ForegroundMask notDarker = Binarize(copy, "#-5", 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool dark = x == 5 && y == 1;
            EXPECT_EQ(darker[y * 16 + x], dark ? 1 : 0) << x << "," << y;
            EXPECT_EQ(notDarker[y * 16 + x], dark ? 0 : 1) << x << "," << y;
        }
    }
}

// The neighbourhood rules against their definition, summed cell by cell:
// radius r = (w / 8) / 2, the window (x0, x1] x (y0, y1] cut at the picture's
// edges, n = (x1 - x0)(y1 - y0) and q = sum * 95 / 100; "#-6" marks n * grey
// < q, "#-5" the others. Radii 2 to 5, pictures lower than the window, and
// every border.
TEST(ColourTest, NeighbourhoodRulesAtLargerRadiiAndTheBorders) {
    std::mt19937 random(58);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const std::vector<std::pair<int, int>> sizes = {{32, 9}, {40, 3}, {48, 17}, {80, 12}, {87, 1}};
    for (const auto& [w, h] : sizes) {
        CaptureBuffer picture = BlackPicture(w, h);
        std::vector<int> grey(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Bright ground with dark specks, some of them in colour.
                const int b = uniform(0, 5) == 0 ? uniform(0, 90) : uniform(150, 255);
                const int g = uniform(0, 3) == 0 ? uniform(0, 255) : b;
                SetPixel(picture, x, y, static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                         static_cast<std::uint8_t>(b));
                grey[y * w + x] = (b * 114 + g * 587 + b * 299) / 1000;
            }
        }
        const int r = w / 8 / 2;
        ForegroundMask darker(grey.size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(x - r, 0);
                const int x1 = std::min(x + r, w - 1);
                const int y0 = std::max(y - r, 0);
                const int y1 = std::min(y + r, h - 1);
                std::int64_t sum = 0;
                for (int v = y0 + 1; v <= y1; ++v) {
                    for (int u = x0 + 1; u <= x1; ++u) sum += grey[v * w + u];
                }
                const std::int64_t n = static_cast<std::int64_t>(x1 - x0) * (y1 - y0);
                darker[y * w + x] = n * grey[y * w + x] < sum * 95 / 100 ? 1 : 0;
            }
        }
        ForegroundMask notDarker(darker.size());
        for (std::size_t i = 0; i < darker.size(); ++i) notDarker[i] = 1 - darker[i];

        CaptureBuffer copy = picture;
        EXPECT_EQ(Binarize(picture, "#-6", 0), darker) << w << " x " << h;
        EXPECT_EQ(Binarize(copy, "#-5", 0), notDarker) << w << " x " << h;
        if (h > 2 * r) {
            EXPECT_NE(std::count(darker.begin(), darker.end(), 1), 0) << w << " x " << h;
        }
    }
}

TEST(ColourTest, ThresholdPaintsBlackAndWhite) {
    CaptureBuffer picture = GreyStrip({10, 200});
    Threshold(picture, 100, kNeighbourhoodPercent);
    EXPECT_EQ(std::vector<std::uint8_t>(picture.pixels),
              (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255}));
    Invert(picture);
    EXPECT_EQ(std::vector<std::uint8_t>(picture.pixels),
              (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0}));
}

TEST(ColourTest, ThresholdFormPaintsEveryByteOfThePicture) {
    // More pixels than one batch of four, and some left over.
    const std::vector<int> greys = {0, 200, 99, 100, 255, 1, 150, 100, 3};
    for (const int invert : {0, 1}) {
        CaptureBuffer picture = GreyStrip(greys);
        const ForegroundMask mask = Binarize(picture, "#100", invert);
        for (std::size_t i = 0; i < greys.size(); ++i) {
            const bool on = (greys[i] >= 100) != (invert != 0);
            EXPECT_EQ(mask[i], on ? 1 : 0) << i;
            for (int b = 0; b < 3; ++b) EXPECT_EQ(picture.pixels[i * 3 + b], on ? 255 : 0) << i;
        }
    }
}

// The one-pass fixed thresholds against grey = (114 B + 587 G + 299 R) / 1000
// on pictures of every length around the batch sizes, with random colours
// and neutral greys that sit exactly on the threshold.
TEST(ColourTest, FixedThresholdsAgreeWithThePlainGreyRule) {
    std::mt19937 random(7);
    for (const int n : {0, 1, 121, 189, 255, 256, 376, 510}) {
        const int t = n <= 255 ? n : n - 255;
        for (const int pixels :
             {1,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17, 31, 32, 33,  34,  35,
              47, 48, 49, 63, 64, 65, 66, 67, 80, 96, 97, 98, 99, 100, 101, 1101}) {
            CaptureBuffer picture = BlackPicture(pixels, 1);
            for (int x = 0; x < pixels; ++x) {
                auto byte = [&] { return static_cast<std::uint8_t>(random() % 256); };
                if (x % 3 == 0) {
                    const auto g = static_cast<std::uint8_t>(std::clamp(t + x % 5 - 2, 0, 255));
                    SetPixel(picture, x, 0, g, g, g);
                } else {
                    SetPixel(picture, x, 0, byte(), byte(), byte());
                }
            }
            const CaptureBuffer original = picture;
            CaptureBuffer painted = picture;
            const ForegroundMask mask = Binarize(picture, "#" + std::to_string(n), 0);
            Threshold(painted, n, kNeighbourhoodPercent);
            ASSERT_EQ(mask.size(), static_cast<std::size_t>(pixels));
            // A picture dropped after its read gives the same mask, into
            // memory an earlier read left behind.
            CaptureBuffer dropped = original;
            ForegroundMask reused(static_cast<std::size_t>(pixels), 1);
            BinarizeInto(dropped, "#" + std::to_string(n), 0, PictureAfter::kDropped, reused);
            ASSERT_EQ(reused, mask) << "n " << n << " pixels " << pixels;
            for (int x = 0; x < pixels; ++x) {
                const std::uint8_t* p = original.Pixel(x, 0);
                const int grey = (p[0] * 114 + p[1] * 587 + p[2] * 299) / 1000;
                const bool on = n <= 255 ? grey >= t : grey < t;
                ASSERT_EQ(mask[x], on ? 1 : 0) << "n " << n << " pixels " << pixels << " x " << x;
                for (int b = 0; b < 3; ++b) {
                    ASSERT_EQ(picture.Pixel(x, 0)[b], on ? 255 : 0) << n << " " << x;
                    ASSERT_EQ(painted.Pixel(x, 0)[b], on ? 255 : 0) << n << " " << x;
                }
            }
        }
    }
}

TEST(ColourTest, ColourListWithTolerance) {
    CaptureBuffer picture = BlackPicture(5, 1);
    SetPixel(picture, 0, 0, 239, 239, 239);
    SetPixel(picture, 1, 0, 255, 255, 255);
    SetPixel(picture, 2, 0, 238, 255, 255);  // blue too low
    SetPixel(picture, 3, 0, 255, 238, 250);  // green too low
    SetPixel(picture, 4, 0, 250, 250, 238);  // red too low
    const std::vector<std::uint8_t> before = picture.pixels;
    EXPECT_EQ(Binarize(picture, "FFFFFF-101010", 0), (ForegroundMask{1, 1, 0, 0, 0}));
    EXPECT_EQ(Binarize(picture, "FFFFFF-101010", 1), (ForegroundMask{0, 0, 1, 1, 1}));
    EXPECT_EQ(picture.pixels, before);  // the list form only reads
    EXPECT_FALSE(picture.grey);
}

TEST(ColourTest, ColourListOfTwoItems) {
    CaptureBuffer picture = BlackPicture(4, 1);
    SetPixel(picture, 0, 0, 0, 0, 255);    // red
    SetPixel(picture, 1, 0, 0, 255, 0);    // green
    SetPixel(picture, 2, 0, 255, 0, 0);    // blue
    SetPixel(picture, 3, 0, 0, 255, 255);  // yellow
    EXPECT_EQ(Binarize(picture, "FF0000|00FF00", 0), (ForegroundMask{1, 1, 0, 0}));
    // Full-width digits and letters, ideographic and plain spaces.
    const std::string wide = text::Gbk("ＦＦ　０ ０００|") + "00ff00";
    EXPECT_EQ(Binarize(picture, wide, 0), (ForegroundMask{1, 1, 0, 0}));
}

TEST(ColourTest, ColourListsAreUsedUpToTheirCap) {
    CaptureBuffer picture = BlackPicture(2, 1);
    SetPixel(picture, 0, 0, 0, 0, 255);  // red
    SetPixel(picture, 1, 0, 0, 255, 0);  // green
    // 63 items that match nothing, then red as item 64 and green as item 65.
    std::string list;
    for (std::size_t i = 1; i < kMaxColourItems; ++i) list += "123456|";
    list += "FF0000|00FF00";
    EXPECT_EQ(ColourItemCount(list), kMaxColourItems + 1);
    EXPECT_EQ(ParseColourList(list).size(), kMaxColourItems);
    EXPECT_EQ(Binarize(picture, list, 0), (ForegroundMask{1, 0}));
    EXPECT_EQ(ColourItemCount(text::Gbk("ＦＦ００００｜｜00FF00|")), 2u);
    EXPECT_EQ(ColourItemCount(""), 0u);
}

TEST(ColourTest, ParseColourListItems) {
    using Items = std::vector<ColourItem>;
    EXPECT_EQ(ParseColourList("ff8001-010203"), (Items{{0xFF, 0x80, 0x01, 1, 2, 3}}));
    EXPECT_EQ(ParseColourList("|123456||"), (Items{{0x12, 0x34, 0x56, 0, 0, 0}}));
    // Pieces after the second "-" are ignored; no digits read give 0.
    EXPECT_EQ(ParseColourList("0000FF-000001-FFFFFF"), (Items{{0, 0, 0xFF, 0, 0, 1}}));
    EXPECT_EQ(ParseColourList("zz-"), (Items{{0, 0, 0, 0, 0, 0}}));
    // Red is everything above bit 16, not just one byte.
    EXPECT_EQ(ParseColourList("1FF0000"), (Items{{0x1FF, 0, 0, 0, 0, 0}}));
    // Digits past the sixteenth are not read.
    EXPECT_EQ(ParseColourList("00000000000000FF7"), (Items{{0, 0, 0xFF, 0, 0, 0}}));
    EXPECT_TRUE(ParseColourList("").empty());
    EXPECT_EQ(ParseColourList(text::Gbk("ａｂｃｄｅｆ")), (Items{{0xAB, 0xCD, 0xEF, 0, 0, 0}}));
}

TEST(ColourTest, HugeColourValuesDoNotOverflow) {
    CaptureBuffer picture = BlackPicture(1, 1);
    SetPixel(picture, 0, 0, 5, 5, 5);
    // Red FFFFFFFF: a tolerance of the same size reaches down to 0, one
    // smaller by 6 stops at 6, above the pixel's red of 5.
    EXPECT_EQ(Binarize(picture, "FFFFFFFF0505-FFFFFFFF0000", 0), (ForegroundMask{1}));
    EXPECT_EQ(Binarize(picture, "FFFFFFFF0505-FFFFFFF90000", 0), (ForegroundMask{0}));
}

TEST(ColourTest, ReadDecimalAsAtoi) {
    const std::vector<std::pair<std::string, int>> cases = {{"42", 42},
                                                            {"  \t\n42x", 42},
                                                            {"-7", -7},
                                                            {"+3", 3},
                                                            {"abc", 0},
                                                            {"", 0},
                                                            {"- 5", 0},
                                                            {"2147483647", INT_MAX},
                                                            {"99999999999999999999", INT_MAX},
                                                            {"-2147483648", INT_MIN},
                                                            {"-99999999999", INT_MIN},
                                                            {"007", 7}};
    for (const auto& [text, value] : cases) EXPECT_EQ(ReadDecimal(text), value) << text;
}

TEST(ColourTest, EmptyPictureGivesEmptyMask) {
    CaptureBuffer picture;
    EXPECT_TRUE(Binarize(picture, "#123", 0).empty());
    EXPECT_TRUE(Binarize(picture, "FFFFFF", 0).empty());
}

}  // namespace
}  // namespace kelvane::engine
