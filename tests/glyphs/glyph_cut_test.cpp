// The text-guided cut on lines that Qt's painter draws anti-aliased: each
// glyph the cut finds must sit inside the advance Qt gave its character.
#include <gtest/gtest.h>

#include "engine/colour.h"
#include "glyphs/glyph_agreement.h"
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

// A text that is not what the line shows is refused, whole: a character
// more or fewer, a digit where a Chinese character is or the reverse, two
// neighbours swapped. Each line is drawn at two sizes, whole pixels and
// quarter pixels apart. The dictionary it is learned into first holds the
// `known` lines, drawn elsewhere and, between pixels, at other phases, so
// its shapes are not quite the sample's: what it holds speaks
// against a mislabel the picture alone cannot tell (two characters of one
// width swapped), and never against the line as drawn.
struct Mislabel {
    const char* painted;  // UTF-8
    const char* text;     // UTF-8 given to the learner
    std::vector<const char*> known = {};
};

// `text` painted at `pixelSize` on a 300 x 44 card whose plate runs from
// grey `top` to grey `bottom`, as a game shows a line.
engine::CaptureBuffer PaintedLine(const PaintedText& text, int pixelSize, int top = 70,
                                  int bottom = 35) {
    PaintedPicture picture(300, 44);
    picture.Plate(0, 3, 299, 40, top, bottom);
    picture.Text(text, pixelSize);
    return picture.Capture();
}

// The whole card cut with `utf8` as its text.
SampleCut CutLine(const engine::CaptureBuffer& card, const char* utf8) {
    return CutSample(card, {0, 0, 299, 43}, "#121", 0, Gbk(utf8));
}

// Learns the `known` lines, drawn at `pixelSize`, into `book`: further
// right and lower than the samples, and between pixels at the phases on
// either side of theirs.
void LearnKnown(GlyphBook& book, const std::vector<const char*>& known, int pixelSize,
                bool subPixel) {
    for (const char* line : known) {
        for (const double phase : subPixel ? std::vector{0.0, 0.5} : std::vector{0.0}) {
            PaintedText text{line, 20, 10, 0xF0C060, true};
            text.subPixel = subPixel;
            text.phase = phase;
            const SampleCut cut = CutLine(PaintedLine(text, pixelSize), line);
            ASSERT_TRUE(cut.Ok()) << line << ": " << cut.error;
            std::string refusal;
            book.AddSample(cut.glyphs, refusal);
            ASSERT_EQ(refusal, "") << line;
        }
    }
}

class LearnerRefusesMislabels : public ::testing::TestWithParam<Mislabel> {};

TEST_P(LearnerRefusesMislabels, AndKeepsNothingOfThem) {
    const Mislabel& m = GetParam();
    for (const int pixelSize : {14, 18}) {
        for (const bool subPixel : {false, true}) {
            const std::string where = std::string(m.painted) + " as " + m.text + " at " +
                                      std::to_string(pixelSize) +
                                      (subPixel ? " px, sub-pixel" : " px");
            GlyphBook book;
            LearnKnown(book, m.known, pixelSize, subPixel);
            PaintedText text{m.painted, 12, 8, 0xF0C060, true};
            text.subPixel = subPixel;
            text.phase = subPixel ? 0.25 : 0;
            const engine::CaptureBuffer captured = PaintedLine(text, pixelSize);
            // The line as drawn is learned; the mislabel is not.
            const SampleCut right = CutLine(captured, m.painted);
            EXPECT_TRUE(right.Ok()) << where << ": " << right.error;
            EXPECT_EQ(Disagreement(book, right.glyphs), "") << where;
            const SampleCut wrong = CutLine(captured, m.text);
            const int entries = book.EntryCount();
            std::string refusal = wrong.error;
            if (wrong.Ok()) book.AddSample(wrong.glyphs, refusal);
            EXPECT_NE(refusal, "") << where;
            EXPECT_EQ(book.EntryCount(), entries) << where;
            EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PaintedLines, LearnerRefusesMislabels,
    ::testing::Values(
        // One character more.
        Mislabel{"赤焰青", "赤焰青岚"}, Mislabel{"赤焰", "赤焰赤"}, Mislabel{"赤焰", "abc"},
        Mislabel{"赤焰", "123"}, Mislabel{"12", "127"}, Mislabel{"星河游侠", "星星河游侠"},
        Mislabel{"赤焰青岚白", "赤焰青岚白岚"},
        // One fewer.
        Mislabel{"赤焰", "赤"}, Mislabel{"6级", "6"}, Mislabel{"赤焰青", "赤焰"},
        Mislabel{"Lv9铁剑", "Lv9铁"}, Mislabel{"天罡剑圣星河", "天罡剑圣星"},
        // Two neighbours swapped.
        Mislabel{"6级", "级6"}, Mislabel{"1级", "级1"}, Mislabel{"费3级", "3费级"},
        Mislabel{"赤焰6", "赤6焰"},
        // A Chinese character where a digit is, and the reverse.
        Mislabel{"88", "赤8"}, Mislabel{"12", "赤2"}, Mislabel{"赤焰6", "6焰赤"},
        Mislabel{"赤", "5"}, Mislabel{"雪狼", "雪4"}, Mislabel{"青岚", "4岚"},
        Mislabel{"赤焰青岚", "赤5青岚"}, Mislabel{"九天玄女", "九天4女"},
        // Two Chinese characters of one width swapped, the same width as the
        // picture shows: told by what the dictionary holds, the characters
        // themselves or only one of them, learned from other lines.
        Mislabel{"赤焰", "焰赤", {"赤焰青岚"}}, Mislabel{"青岚赤焰", "青赤岚焰", {"赤焰", "青岚"}},
        Mislabel{"星河游侠", "星游河侠", {"游侠星河"}},
        Mislabel{"天罡剑圣星河", "天罡圣剑星河", {"剑圣"}},
        Mislabel{"九天玄女", "九天女玄", {"玄女"}},
        // A digit labelled a known Chinese character, the line learned
        // before from another picture.
        Mislabel{"7级", "赤级", {"赤焰", "7级"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A character the dictionary holds in other shapes (learned from text
// between pixels at other phases, over other plates) is learned again in
// its new shapes: another shape of a known character is not another
// character, nor is a character repeated in one line, at another phase
// each time.
TEST(LearnerTakesNewShapes, OfKnownCharactersBetweenPixels) {
    for (const int pixelSize : {14, 16, 18}) {
        GlyphBook book;
        LearnKnown(book, {"赤焰青岚", "星河游侠", "6级"}, pixelSize, true);
        for (const double phase : {0.0, 0.25, 0.5}) {
            for (const char* line :
                 {"青岚赤焰", "游侠星河", "赤焰6级", "哈哈哈", "888级", "天天向上"}) {
                PaintedText text{line, 31, 6, 0xFFFFFF, true};
                text.subPixel = true;
                text.phase = phase;
                const SampleCut cut = CutLine(PaintedLine(text, pixelSize, 50, 30), line);
                ASSERT_TRUE(cut.Ok()) << line << ": " << cut.error;
                std::string refusal;
                book.AddSample(cut.glyphs, refusal);
                EXPECT_EQ(refusal, "") << line << " at " << pixelSize << " px, phase " << phase;
            }
        }
    }
}

// Full-width punctuation has a character's advance and little ink: its
// width says nothing of a mislabel, and labels such as the overlay's
// counters hold it.
TEST(CutSample, LearnsLinesWithFullWidthPunctuation) {
    for (const char* painted : {"当前在线：1人", "助手被使用：0人次", "赤焰，青岚"}) {
        for (const int pixelSize : {12, 14, 18}) {
            const SampleCut cut = CutLine(
                PaintedLine(PaintedText{painted, 12, 8, 0xF0F0F0, true}, pixelSize), painted);
            EXPECT_TRUE(cut.Ok()) << painted << " at " << pixelSize << " px: " << cut.error;
        }
    }
}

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
        Refusal{
            "LongerThanALine",
            "赤焰",
            "赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰"
            "赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤焰赤",
            {0, 0, 259, 39},
            "65 characters"},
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
