#include "engine/recognition.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "unit/engine/test_support.h"

namespace kelvane::engine {
namespace {

using testing::BlackPicture;
using testing::Lines;
using testing::LongLine;
using testing::Paint;
using testing::Rows;

const Rows kA = {"#.#", "###", "#.#"};
const Rows kB = {"##.", "###", "##."};  // as many set pixels as kA

struct Result {
    std::string text;
    std::vector<GlyphRecord> glyphs;
};

Result Recognize(const std::string& dictionary, CaptureBuffer picture, float similarity = 0.0f,
                 const std::string& separator = {}, const std::string& colour = "#128",
                 int invert = 0) {
    DictionarySlot slot;
    LoadDictionaryText(slot, dictionary);
    Result result;
    result.text =
        RecognizePicture(slot, picture, colour, similarity, separator, invert, &result.glyphs);
    EXPECT_EQ(slot.readers.load(), 0);
    return result;
}

// An 11 x 11 glyph with exactly 40 set cells.
Rows Forty() {
    Rows rows(11, std::string(11, '.'));
    for (int i = 0; i < 121; ++i) {
        if (i * 7 % 121 < 40) rows[i / 11][i % 11] = '#';
    }
    return rows;
}

// `flipOn` unset cells set and `flipOff` set cells cleared.
Rows Flipped(Rows rows, int flipOn, int flipOff) {
    for (auto& row : rows) {
        for (char& c : row) {
            if (c == '.' && flipOn > 0) {
                c = '#';
                --flipOn;
            } else if (c == '#' && flipOff > 0) {
                c = '.';
                --flipOff;
            }
        }
    }
    return rows;
}

TEST(RecognitionTest, ExactGlyphsLeftToRight) {
    const std::string dictionary = Lines({LongLine(kA, "A"), LongLine(kB, "B")});
    CaptureBuffer picture = BlackPicture(20, 5);
    Paint(picture, 10, 1, kA);
    Paint(picture, 2, 1, kB);
    const Result result = Recognize(dictionary, picture);
    EXPECT_EQ(result.text, "BA");
    EXPECT_EQ(result.glyphs, (std::vector<GlyphRecord>{{"B", 2, 1, 4, 3}, {"A", 10, 1, 12, 3}}));

    DictionarySlot slot;
    LoadDictionaryText(slot, dictionary);
    EXPECT_EQ(RecognizePicture(slot, picture, "#128", 0.0f, {}, 0, nullptr), "BA");
}

TEST(RecognitionTest, ThresholdFormChangesThePicture) {
    CaptureBuffer picture = BlackPicture(5, 5);
    Paint(picture, 1, 1, kA);
    picture.Pixel(0, 0)[2] = 100;  // reddish, below the threshold
    DictionarySlot slot;
    LoadDictionaryText(slot, LongLine(kA, "A"));
    EXPECT_EQ(RecognizePicture(slot, picture, "#128", 0.0f, {}, 0, nullptr), "A");
    EXPECT_EQ(picture.Pixel(0, 0)[2], 0);
    EXPECT_EQ(picture.Pixel(1, 1)[2], 255);
}

TEST(RecognitionTest, WindowMustLieInsideThePicture) {
    // Outer window 5 x 5 around a 3 x 3 bitmap at its top-left.
    const std::string dictionary = LongLine(kA, "A", 0, 5, 5);
    CaptureBuffer crossing = BlackPicture(10, 10);
    Paint(crossing, 7, 0, kA);  // bitmap fits, window would end at column 11
    Paint(crossing, 0, 7, kA);  // window would end at row 11
    EXPECT_EQ(Recognize(dictionary, crossing).text, "");
    CaptureBuffer inside = BlackPicture(10, 10);
    Paint(inside, 5, 5, kA);
    const Result result = Recognize(dictionary, inside);
    EXPECT_EQ(result.text, "A");
    EXPECT_EQ(result.glyphs, (std::vector<GlyphRecord>{{"A", 5, 5, 9, 9}}));
}

TEST(RecognitionTest, SimilaritySelectsTheMatcher) {
    // One extra foreground cell: only fuzzy matching reads the glyph.
    const Rows forty = Forty();
    CaptureBuffer picture = BlackPicture(13, 13);
    Paint(picture, 1, 1, Flipped(forty, 1, 0));
    const std::string dictionary = LongLine(forty, "F");
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, bool>> cases = {
        {0.95f, true},  {0.5f, true},        {0.96f, false},      {0.0f, false},
        {-1.0f, false}, {1.0f, false},       {1.0000002f, false}, {1e-8f, false},
        {2e-7f, true},  {0.95000005f, true}, {0.9500002f, false}, {kNaN, false},
        {-kNaN, false}, {kInfinity, false},  {-kInfinity, false},
    };
    for (const auto& [similarity, fuzzy] : cases) {
        EXPECT_EQ(Recognize(dictionary, picture, similarity).text, fuzzy ? "F" : "") << similarity;
    }
    // Out of range, a NaN included, means exact matching, which reads the
    // glyph as it is.
    CaptureBuffer exact = BlackPicture(13, 13);
    Paint(exact, 1, 1, forty);
    for (const float similarity : {0.0f, kNaN, -kNaN, kInfinity}) {
        EXPECT_EQ(Recognize(dictionary, exact, similarity).text, "F") << similarity;
    }
}

TEST(RecognitionTest, FuzzyCountRangeAndAllowance) {
    // 40 set cells at 0.95: windows of 39 to 41 foreground cells are tried,
    // and up to 3 of the 121 cells may differ.
    const Rows forty = Forty();
    const std::string dictionary = LongLine(forty, "F");
    struct Case {
        int on;
        int off;
        bool found;
    };
    const std::vector<Case> cases = {{1, 0, true}, {0, 1, true}, {2, 0, false}, {0, 2, false},
                                     {2, 1, true}, {1, 2, true}, {2, 2, false}, {0, 0, true}};
    for (const Case& c : cases) {
        CaptureBuffer picture = BlackPicture(11, 11);
        Paint(picture, 0, 0, Flipped(forty, c.on, c.off));
        EXPECT_EQ(Recognize(dictionary, picture, 0.95f).text, c.found ? "F" : "")
            << "on " << c.on << " off " << c.off;
    }
}

// A dictionary may declare more set cells than its outer size holds: no
// window's count lies in such an entry's range, so a fuzzy read passes it
// over, alone in its size or beside an entry that reads.
TEST(RecognitionTest, DeclaredCountsBeyondTheOuterSizeAreNeverCandidates) {
    const Rows cross = {"#.#", ".#.", "#.#"};
    CaptureBuffer picture = BlackPicture(8, 3);
    Paint(picture, 4, 0, cross);
    for (const float similarity : {0.95f, 0.7f, 0.4f}) {
        EXPECT_EQ(Recognize(LongLine(cross, "x", 0, 3, 3, 40), picture, similarity).text, "")
            << similarity;
        EXPECT_EQ(Recognize(Lines({LongLine(cross, "x", 0, 3, 3, 40), LongLine(cross, "c")}),
                            picture, similarity)
                      .text,
                  "c")
            << similarity;
    }
}

TEST(RecognitionTest, FuzzyPrefersFewestMismatchesThenTheEarlier) {
    const Rows forty = Forty();
    const Rows near = Flipped(forty, 0, 1);  // 39 set, one cell from `forty`
    CaptureBuffer picture = BlackPicture(11, 11);
    Paint(picture, 0, 0, near);
    // Both are candidates for 39 cells; "forty" is compared first (more
    // set cells) but "near" matches with no mismatch.
    EXPECT_EQ(
        Recognize(Lines({LongLine(forty, "far"), LongLine(near, "near")}), picture, 0.95f).text,
        "near");
    // Equal mismatches: the earlier line wins.
    EXPECT_EQ(Recognize(Lines({LongLine(near, "one"), LongLine(near, "two")}), picture, 0.95f).text,
              "one");
}

TEST(RecognitionTest, LargerGlyphsClaimTheirAreaFirst) {
    const Rows big = {"#####", "#...#", "#.#.#", "#...#", "#####"};
    const Rows dot = {"##", "##"};
    CaptureBuffer picture = BlackPicture(8, 5);
    Paint(picture, 0, 0, big);
    Paint(picture, 6, 2, dot);
    const Result result = Recognize(Lines({LongLine(dot, "."), LongLine(big, "O")}), picture);
    EXPECT_EQ(result.text, "O.");
    EXPECT_EQ(result.glyphs.size(), 2u);
}

TEST(RecognitionTest, OverlappingBandsMakeOneLine) {
    const Rows tall(11, "#");
    const Rows tallB = {"##", "#.", "#.", "#.", "#.", "#.", "#.", "#.", "#.", "#.", "#."};
    const Rows tallC = {"###", "#..", "#..", "#..", "#..", "#..",
                        "#..", "#..", "#..", "#..", "#.."};
    const std::string dictionary =
        Lines({LongLine(tall, "a", 0, 3, 11), LongLine(tallB, "b", 0, 3, 11),
               LongLine(tallC, "c", 0, 3, 11)});
    CaptureBuffer picture = BlackPicture(60, 140);
    Paint(picture, 50, 100, tall);   // rows 100..110
    Paint(picture, 10, 103, tallB);  // rows 103..113: widens the band
    Paint(picture, 0, 120, tallC);   // rows 120..130: the next line
    const Result result = Recognize(dictionary, picture, 0.0f, "|");
    EXPECT_EQ(result.text, "ba|c|");
    EXPECT_EQ(result.glyphs,
              (std::vector<GlyphRecord>{
                  {"b", 10, 103, 12, 113}, {"a", 50, 100, 52, 110}, {"c", 0, 120, 2, 130}}));
}

TEST(RecognitionTest, LinesComeInTheOrderOfTheirFirstRecord) {
    const Rows mark = {"##", "##"};
    const Rows bar = {"#", "#", "#", "#", "#", "#"};
    CaptureBuffer picture = BlackPicture(30, 20);
    Paint(picture, 20, 0, mark);  // rows 0..1, right
    Paint(picture, 0, 5, bar);    // rows 5..10, left, below the first band
    Paint(picture, 10, 6, mark);  // inside the bar's band
    const Result result =
        Recognize(Lines({LongLine(mark, "m"), LongLine(bar, "|")}), picture, 0.0f, "/");
    EXPECT_EQ(result.text, "m/|m/");
}

TEST(RecognitionTest, EqualLeftsFollowTheSwapOrder) {
    // One line whose records, in top-left order, are A (left 5), B (left
    // 3), C (left 3). The ordering swaps C in front of B.
    const Rows a(20, "#");
    const Rows b = {"#", "#", "#", "#", "."};
    const Rows c = {".", "#", "#", "#", "#", "#", "#", "#", "#", "."};
    CaptureBuffer picture = BlackPicture(8, 20);
    Paint(picture, 5, 0, a);
    Paint(picture, 3, 5, b);
    Paint(picture, 3, 10, c);
    const Result result =
        Recognize(Lines({LongLine(a, "A"), LongLine(b, "B"), LongLine(c, "C")}), picture);
    EXPECT_EQ(result.text, "CBA");
    EXPECT_EQ(result.glyphs, (std::vector<GlyphRecord>{
                                 {"C", 3, 10, 3, 19}, {"B", 3, 5, 3, 9}, {"A", 5, 0, 5, 19}}));
}

TEST(RecognitionTest, AtMost3000Glyphs) {
    // 3001 one-column glyphs in two lines: 2000 on rows 0..2, 1001 on rows 4..6.
    const Rows bar = {"#", "#", "#"};
    CaptureBuffer picture = BlackPicture(2000, 7);
    for (int x = 0; x < 2000; ++x) Paint(picture, x, 0, bar);
    for (int x = 0; x < 1001; ++x) Paint(picture, x, 4, bar);
    const Result result = Recognize(LongLine(bar, "o"), picture, 0.0f, "\n");
    ASSERT_EQ(result.glyphs.size(), 3000u);
    EXPECT_EQ(result.text, std::string(2000, 'o') + "\n" + std::string(1000, 'o') + "\n");
    EXPECT_EQ(result.glyphs.back(), (GlyphRecord{"o", 999, 4, 999, 6}));
}

TEST(RecognitionTest, EmptyGlyphOnlyUnderExactMatching) {
    CaptureBuffer picture = BlackPicture(3, 6);
    Paint(picture, 2, 4, {"#"});
    const std::string dictionary = LongLine({".", ".", "."}, "_");
    // Every free empty window; the set cell's window is not empty.
    EXPECT_EQ(Recognize(dictionary, picture, 0.0f, "|").text, "___|__|");
    EXPECT_EQ(Recognize(dictionary, picture, 0.95f).text, "");
}

TEST(RecognitionTest, FuzzyPlacesTheCandidateThatPassedBeforeAClaimedCell) {
    // K (6 x 4) is placed first at columns 4..9. At (0, 0) the 5 x 4 group
    // tries "1" (bitmap at columns 0..1), which passes, then "2" (bitmap at
    // column 4), which runs into K: "1" is placed and the scan goes on
    // after K.
    const Rows k(4, "######");
    const Rows two(4, "##");
    const Rows one(4, "#");
    CaptureBuffer picture = BlackPicture(12, 4);
    Paint(picture, 4, 0, k);
    Paint(picture, 0, 0, two);
    const std::string dictionary =
        Lines({LongLine(k, "K"), LongLine(two, "1", 0, 5, 4, 12), LongLine(one, "2", 4, 5, 4, 12)});
    const Result result = Recognize(dictionary, picture, 0.95f);
    EXPECT_EQ(result.text, "1K");
    EXPECT_EQ(result.glyphs, (std::vector<GlyphRecord>{{"1", 0, 0, 4, 3}, {"K", 4, 0, 9, 3}}));
}

TEST(RecognitionTest, ExactMatchingEndsThePositionAtAClaimedCellAfterAMismatch) {
    // "1" mismatches on its first row, goes on to its second row and runs
    // into K there: the position ends, so "2", which would match, is not
    // tried.
    const Rows k(4, "######");
    const Rows one = {"#####", "####.", ".....", "....."};
    const Rows two = {"....", "####", "....", "...."};
    CaptureBuffer picture = BlackPicture(12, 4);
    Paint(picture, 4, 0, k);
    Paint(picture, 0, 0, two);
    const std::string dictionary =
        Lines({LongLine(k, "K"), LongLine(one, "1", 0, 5, 4, 8), LongLine(two, "2", 0, 5, 4, 8)});
    EXPECT_EQ(Recognize(dictionary, picture).text, "K");
    // Without K in the way, "2" is found at the same place.
    CaptureBuffer alone = BlackPicture(12, 4);
    Paint(alone, 0, 0, two);
    Paint(alone, 4, 0, {"#", "#", "#", "#"});
    EXPECT_EQ(
        Recognize(Lines({LongLine(one, "1", 0, 5, 4, 8), LongLine(two, "2", 0, 5, 4, 8)}), alone)
            .text,
        "2");
}

TEST(RecognitionTest, NothingRecognisedLeavesTheGlyphListAlone) {
    DictionarySlot slot;
    LoadDictionaryText(slot, LongLine(kA, "A"));
    std::vector<GlyphRecord> glyphs = {{"keep", 1, 2, 3, 4}};
    CaptureBuffer black = BlackPicture(5, 5);
    EXPECT_EQ(RecognizePicture(slot, black, "#128", 0.0f, "|", 0, &glyphs), "");
    CaptureBuffer none;
    EXPECT_EQ(RecognizePicture(slot, none, "#128", 0.0f, "|", 0, &glyphs), "");
    DictionarySlot empty;
    CaptureBuffer painted = BlackPicture(5, 5);
    Paint(painted, 0, 0, kA);
    EXPECT_EQ(RecognizePicture(empty, painted, "#128", 0.0f, "|", 0, &glyphs), "");
    EXPECT_EQ(glyphs, (std::vector<GlyphRecord>{{"keep", 1, 2, 3, 4}}));
    EXPECT_EQ(slot.readers.load(), 0);
    EXPECT_EQ(empty.readers.load(), 0);
}

TEST(RecognitionTest, ColourListAndInvert) {
    // Dark glyph on a light picture.
    CaptureBuffer picture = BlackPicture(5, 5);
    for (auto& byte : picture.pixels) byte = 230;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (kA[y][x] == '#') testing::SetPixel(picture, x + 1, y + 1, 10, 20, 30);
        }
    }
    EXPECT_EQ(Recognize(LongLine(kA, "A"), picture, 0.0f, {}, "1E140A-020202").text, "A");
    EXPECT_EQ(Recognize(LongLine(kA, "A"), picture, 0.0f, {}, "E6E6E6", 1).text, "A");
    EXPECT_EQ(Recognize(LongLine(kA, "A"), picture, 0.0f, {}, "#128", 1).text, "A");
    EXPECT_EQ(Recognize(LongLine(kA, "A"), picture, 0.0f, {}, "#128", 0).text, "");
}

TEST(RecognitionTest, WindowCountsAndGroups) {
    std::mt19937 random(7);
    const int w = 23;
    const int h = 17;
    ForegroundMask mask(w * h);
    for (auto& cell : mask) cell = random() % 3 == 0;
    std::vector<std::int16_t> counts;
    ComputeWindowCounts(mask, w, h, 4, 5, counts);
    for (int y = 0; y + 5 <= h; ++y) {
        for (int x = 0; x + 4 <= w; ++x) {
            int expected = 0;
            for (int r = 0; r < 5; ++r) {
                for (int c = 0; c < 4; ++c) expected += mask[(y + r) * w + x + c];
            }
            ASSERT_EQ(counts[y * w + x], expected) << x << "," << y;
        }
    }

    // Windows smaller than 2 x 2 ("d" 1 x 1, "e" 2 x 1) make no group; a
    // one-column bar (1 x 3) does.
    const GlyphList entries = ParseDictionary(
        Lines({LongLine(kA, "a", 0, 4, 3), LongLine(kB, "b", 0, 4, 3), LongLine(kA, "c"),
               LongLine({"#"}, "d"), LongLine({"##"}, "e"), LongLine({"#", "#", "#"}, "f")}));
    ASSERT_EQ(entries.size(), 6u);
    const std::vector<GlyphGroup> groups = FindGroups(entries);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, 0);
    EXPECT_EQ(groups[0].last, 2);
    EXPECT_EQ(groups[0].width, 4);
    EXPECT_EQ(groups[1].first, 2);
    EXPECT_EQ(groups[1].width, 3);
    EXPECT_EQ(entries[static_cast<std::size_t>(groups[2].first)].text, "f");
    EXPECT_EQ(groups[2].width, 1);
    EXPECT_EQ(groups[2].height, 3);
}

TEST(RecognitionTest, GlyphsSmallerThanTwoByTwoAreNeverPlaced) {
    // A dot, a pair and an empty pair would be placed on every speck and gap.
    CaptureBuffer picture = BlackPicture(9, 4);
    Paint(picture, 1, 1, {"#"});
    Paint(picture, 4, 1, {"##"});
    Paint(picture, 7, 0, {"#", "#"});
    const std::string tiny = Lines({LongLine({"#"}, "."), LongLine({"##"}, "-"),
                                    LongLine({"#", "#"}, ":"), LongLine({".."}, "_")});
    for (const float similarity : {0.0f, 0.95f}) {
        EXPECT_EQ(Recognize(tiny, picture, similarity).text, "") << similarity;
    }
    // A 2 x 2 glyph is read.
    Paint(picture, 4, 2, {"##"});
    EXPECT_EQ(Recognize(Lines({LongLine({"##", "##"}, "o")}), picture).text, "o");
}

TEST(RecognitionTest, DictionariesKeepTheFirst256OuterSizes) {
    // One line per outer size, 300 sizes; the sizes after the 256th are
    // skipped and counted, a repeated size is kept.
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back(LongLine({"##"}, "s", 0, 2 + i % 200, 2 + i / 200));
    lines.push_back(LongLine({"#."}, "t", 0, 2, 2));
    int over = -1;
    const GlyphList entries = ParseDictionary(Lines(lines), &over);
    EXPECT_EQ(entries.size(), 257u);
    EXPECT_EQ(over, 300 - kMaxGlyphSizes);
    EXPECT_EQ(FindGroups(entries).size(), static_cast<std::size_t>(kMaxGlyphSizes));
    int none = -1;
    ParseDictionary(Lines({LongLine({"##"}, "s")}), &none);
    EXPECT_EQ(none, 0);
}

}  // namespace
}  // namespace kelvane::engine

namespace kelvane::engine {
namespace {

TEST(RecognitionTest, EntriesInstalledByHandAreCheckedAndCompleted) {
    // A list put into a slot directly, not through the parser: the good
    // entry lacks its word-wise rows, the bad one's bitmap is larger than
    // its window.
    GlyphEntry good;
    good.outerWidth = good.bitmapWidth = 3;
    good.outerHeight = good.bitmapHeight = 3;
    good.pixelCount = 7;
    good.bitmap = {1, 0, 1, 1, 1, 1, 1, 0, 1};
    good.text = "A";
    GlyphEntry bad = good;
    bad.outerWidth = 1;
    bad.text = "X";
    DictionarySlot slot;
    slot.entries = std::make_shared<const GlyphList>(GlyphList{good, bad});
    CaptureBuffer picture = testing::BlackPicture(6, 4);
    testing::Paint(picture, 3, 1, kA);
    std::vector<GlyphRecord> glyphs;
    EXPECT_EQ(RecognizePicture(slot, picture, "#128", 0.95f, {}, 0, &glyphs), "A");
    EXPECT_EQ(glyphs, (std::vector<GlyphRecord>{{"A", 3, 1, 5, 3}}));
}

}  // namespace
}  // namespace kelvane::engine

// Dictionaries learned from text placed between pixels carry a mark line
// that asks for the tolerant comparison.
namespace kelvane::engine {
namespace {

const std::string kMark = "#kelvane$sub-pixel";

// A frame 8 wide, and the same with its right side a column further right:
// the shapes one character takes at two sub-pixel phases.
const Rows kFrame = {"########", "#......#", "#......#", "#......#",
                     "#......#", "#......#", "#......#", "########"};
const Rows kFrameShifted = {"#########", "#.......#", "#.......#", "#.......#",
                            "#.......#", "#.......#", "#.......#", "#########"};

TEST(SubPixelRecognition, TheMarkAsksForTheToleranceAndReadersSkipIt) {
    const std::string plain = Lines({LongLine(kFrame, "F")});
    EXPECT_FALSE(ParseDictionary(plain).front().subPixel);
    for (const std::string& marked : {Lines({kMark}) + plain, plain + Lines({kMark})}) {
        const GlyphList entries = ParseDictionary(marked);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_TRUE(entries.front().subPixel);
    }
    // A line that only looks like the mark asks for nothing.
    EXPECT_FALSE(ParseDictionary(Lines({kMark + "$", LongLine(kFrame, "F")})).front().subPixel);

    CaptureBuffer picture = BlackPicture(30, 12);
    Paint(picture, 5, 2, kFrameShifted);
    EXPECT_EQ(Recognize(plain, picture, 0.95f).text, "");
    const Result read = Recognize(Lines({kMark}) + plain, picture, 0.95f);
    EXPECT_EQ(read.text, "F");
    EXPECT_EQ(read.glyphs, (std::vector<GlyphRecord>{{"F", 5, 2, 12, 9}}));
    // Exact matching stays exact.
    EXPECT_EQ(Recognize(Lines({kMark}) + plain, picture, 1.0f).text, "");
}

TEST(SubPixelRecognition, OnlyTheEndsOfRunsMayMove) {
    // A solid block: a hole inside its rows is no sub-pixel shape.
    const Rows block(8, std::string(8, '#'));
    Rows holed = block;
    for (int r = 1; r < 7; ++r) holed[r][3] = '.';
    Rows widened = block;
    for (auto& row : widened) row += '#';
    const std::string dictionary = Lines({kMark, LongLine(block, "B")});
    for (const auto& [rows, expected] :
         {std::pair{widened, "B"}, std::pair{holed, ""}, std::pair{block, "B"}}) {
        CaptureBuffer picture = BlackPicture(20, 12);
        Paint(picture, 4, 2, rows);
        EXPECT_EQ(Recognize(dictionary, picture, 0.95f).text, expected);
    }
}

TEST(SubPixelRecognition, APassSettlesWhereTheGlyphIs) {
    // The frame passes a column early already, since its left side lies
    // within a column of the picture's; it is placed where it fits best.
    CaptureBuffer picture = BlackPicture(30, 12);
    Paint(picture, 9, 2, kFrame);
    const Result read = Recognize(Lines({kMark, LongLine(kFrame, "F")}), picture, 0.95f);
    EXPECT_EQ(read.glyphs, (std::vector<GlyphRecord>{{"F", 9, 2, 16, 9}}));
}

TEST(SubPixelRecognition, TheBestFitAtOnePlaceWinsOverALargerCell) {
    // A larger cell that passes at the place of a smaller one that fits
    // better leaves the place to it; the plain comparison keeps the larger
    // one first.
    Rows larger = kFrameShifted;
    larger[4][4] = '#';
    const std::string cells = Lines({LongLine(larger, "L"), LongLine(kFrame, "F")});
    CaptureBuffer picture = BlackPicture(30, 12);
    Paint(picture, 5, 2, kFrame);
    EXPECT_EQ(Recognize(Lines({kMark}) + cells, picture, 0.95f).text, "F");

    CaptureBuffer same = BlackPicture(30, 12);
    Paint(same, 5, 2, larger);
    EXPECT_EQ(Recognize(Lines({kMark}) + cells, same, 0.95f).text, "L");
}

}  // namespace
}  // namespace kelvane::engine
