// The text-guided cut on lines that Qt's painter draws anti-aliased: each
// glyph the cut finds must sit inside the advance Qt gave its character.
#include <gtest/gtest.h>

#include "engine/colour.h"
#include "glyphs/learning.h"
#include "glyphs/painted_text.h"
#include "text/gbk.h"

namespace kelvane::glyphs {
namespace {

using testing::PaintedPicture;
using testing::PaintedText;
using text::Gbk;

struct CutCase {
    const char* text;  // UTF-8
    int spacing;       // pixels between characters; negative ones touch
    int plateGrey;
    unsigned rgb;
};

class CutFollowsLayout : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFollowsLayout, OneGlyphInsideEachCharactersAdvance) {
    const CutCase& c = GetParam();
    PaintedPicture picture(260, 40);
    picture.Plate(0, 4, 259, 35, c.plateGrey, c.plateGrey / 2);
    const auto advances = picture.Text({c.text, 17, 10, c.rgb, true}, 16, c.spacing);

    const SampleCut cut = CutSample(picture.Capture(), {0, 0, 259, 39}, "#121", 0, Gbk(c.text));
    ASSERT_TRUE(cut.Ok()) << cut.error;
    ASSERT_EQ(cut.glyphs.size(), advances.size());
    for (std::size_t i = 0; i < advances.size(); ++i) {
        const GlyphBox& box = cut.glyphs[i].box;
        const int centre = (box.left + box.right) / 2;
        EXPECT_GE(centre, advances[i].first) << c.text << " glyph " << i;
        EXPECT_LE(centre, advances[i].second) << c.text << " glyph " << i;
        // Anti-aliased edges may reach a column into the neighbour's advance.
        EXPECT_GE(box.left, advances[i].first - 2) << c.text << " glyph " << i;
        EXPECT_LE(box.right, advances[i].second + 2) << c.text << " glyph " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PaintedLines, CutFollowsLayout,
    ::testing::Values(
        // Characters whose strokes leave gaps inside stay whole.
        CutCase{"川流不息", 0, 60, 0xF0C060}, CutCase{"小儿孔旧", 0, 90, 0xFFFFFF},
        CutCase{"儿川小", 2, 40, 0xF0C060},
        // Digits and Latin letters next to Chinese characters get their own widths.
        CutCase{"6级", 0, 70, 0xFFFFFF}, CutCase{"3费", 0, 50, 0xF0C060},
        CutCase{"Lv9铁剑", 0, 70, 0xF0C060},
        // Neighbours that touch are split.
        CutCase{"星河游侠", -1, 60, 0xF0C060}, CutCase{"赤焰青岚", -1, 80, 0xFFFFFF}));

struct Refusal {
    const char* name;
    const char* painted;  // UTF-8; empty: nothing drawn
    const char* text;     // UTF-8 given to the cut
    Area area;
    const char* reason;  // part of the one-line error
};

class CutRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(CutRefuses, WithOneLineAndNoGlyph) {
    const Refusal& r = GetParam();
    PaintedPicture picture(260, 40);
    if (*r.painted != '\0') picture.Text({r.painted, 17, 10});
    const SampleCut cut = CutSample(picture.Capture(), r.area, "#121", 0, Gbk(r.text));
    EXPECT_FALSE(cut.Ok());
    EXPECT_TRUE(cut.glyphs.empty());
    EXPECT_NE(cut.error.find(r.reason), std::string::npos) << cut.error;
    EXPECT_EQ(cut.error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutRefuses,
    ::testing::Values(
        Refusal{"NothingInside", "", "赤焰", {0, 0, 259, 39}, "nothing"},
        Refusal{"TooFewCharacters", "赤焰青岚", "赤焰", {0, 0, 259, 39}, "shows about 4"},
        Refusal{"OneForTwo", "赤焰", "赤", {0, 0, 259, 39}, "shows more"},
        Refusal{"TooManyCharacters", "赤焰", "赤焰青岚", {0, 0, 259, 39}, "shows about 2"},
        Refusal{"EmptyText", "赤焰", " ", {0, 0, 259, 39}, "empty"},
        Refusal{"DollarSign", "赤焰", "$", {0, 0, 259, 39}, "'$'"},
        Refusal{"LongerThanALine", "赤焰",
                "赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰"
                "赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤",
                {0, 0, 259, 39}, "65 characters"},
        Refusal{"OutsideRight", "赤焰", "赤焰", {200, 0, 260, 39}, "not inside"},
        Refusal{"NegativeCorner", "赤焰", "赤焰", {-1, 0, 100, 39}, "not inside"},
        Refusal{"Reversed", "赤焰", "赤焰", {100, 0, 50, 39}, "not inside"}),
    [](const auto& info) { return std::string(info.param.name); });

// A zero byte would end what the engine reads of the dictionary, and no
// game text holds a control character.
TEST(CutSample, RefusesEveryControlCharacter) {
    PaintedPicture picture(260, 40);
    picture.Text({"赤焰", 17, 10});
    for (const char control : {'\0', '\x01', '\t', '\n', '\x1F', '\x7F'}) {
        for (const std::string& text : {Gbk("赤") + control + Gbk("焰"), Gbk("赤焰") + control}) {
            const SampleCut cut = CutSample(picture.Capture(), {0, 0, 259, 39}, "#121", 0, text);
            EXPECT_EQ(cut.error, "the text holds a control character") << int(control);
            EXPECT_TRUE(cut.glyphs.empty());
        }
    }
    EXPECT_TRUE(CutSample(picture.Capture(), {0, 0, 259, 39}, "#121", 0, Gbk("赤焰")).Ok());
}

TEST(CutSample, RefusesTextThatIsNotGbk) {
    PaintedPicture picture(100, 30);
    const SampleCut cut = CutSample(picture.Capture(), {0, 0, 99, 29}, "#121", 0, "\x81\x20");
    EXPECT_EQ(cut.error, "the text is not GBK");
}

TEST(CutSample, BinarisesAsRecognitionDoesAndLeavesThePictureAlone) {
    PaintedPicture picture(120, 30);
    picture.Text({"铁剑", 10, 6, 0xF0C060});
    const engine::CaptureBuffer before = picture.Capture();
    engine::CaptureBuffer copy = before;
    // Inverted, the dark surroundings are the foreground: one block, no cut.
    const SampleCut inverted = CutSample(copy, {0, 0, 119, 29}, "#121", 1, Gbk("铁剑"));
    EXPECT_FALSE(inverted.Ok());
    const SampleCut cut = CutSample(copy, {0, 0, 119, 29}, "#121", 0, Gbk("铁剑"));
    ASSERT_TRUE(cut.Ok()) << cut.error;
    EXPECT_EQ(copy.pixels, before.pixels);
    // The mask is the engine's own binarisation of the rectangle.
    engine::CaptureBuffer rectangle = before;
    EXPECT_EQ(cut.mask, engine::Binarize(rectangle, "#121", 0));
}

}  // namespace
}  // namespace kelvane::glyphs
