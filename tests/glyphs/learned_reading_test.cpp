// Dictionaries learned from painted pictures read other pictures of the same
// characters: other names, other places, other plate brightness. This is
// the learner's purpose, checked against the engine's own recognition.
#include <gtest/gtest.h>

#include <random>

#include "engine/recognition.h"
#include "glyphs/learning.h"
#include "glyphs/painted_text.h"
#include "text/gbk.h"

namespace kelvane::glyphs {
namespace {

using testing::PaintedPicture;
using text::Gbk;
using text::Utf8;

// Names made of a small set of characters, so that pictures not learned
// from show learned characters in new company.
const std::vector<std::string> kNames = {"赤焰", "青岚", "白狐", "墨鸦", "石卫", "柳笛",
                                         "铁牛", "山猫", "银针", "雪狼", "赤狐", "青牛",
                                         "白狼", "石猫", "铁针", "雪鸦"};
constexpr int kCards = 5;
constexpr int kCardWidth = 150;

struct Card {
    std::string name;
    Area area;
};

// A strip of five cards, each with its own plate brightness and offsets.
std::vector<Card> PaintStrip(PaintedPicture& picture, std::mt19937& random) {
    std::uniform_int_distribution<int> grey(40, 80);
    std::uniform_int_distribution<int> dx(4, 30);
    std::uniform_int_distribution<int> dy(6, 14);
    std::uniform_int_distribution<std::size_t> pick(0, kNames.size() - 1);
    std::vector<Card> cards;
    for (int i = 0; i < kCards; ++i) {
        const int left = 10 + i * (kCardWidth + 10);
        const int top = grey(random);
        picture.Plate(left, 2, left + kCardWidth - 1, 45, top, top - 15);
        const std::string name = kNames[pick(random)];
        picture.Text({name, left + dx(random), dy(random), 0xF0C060, true});
        cards.push_back({name, {left, 2, left + kCardWidth - 1, 45}});
    }
    return cards;
}

TEST(LearnedDictionary, ReadsStripsItWasNotLearnedFrom) {
    std::mt19937 random(12);
    const int width = 10 + kCards * (kCardWidth + 10);
    GlyphBook book;
    for (int shop = 0; shop < 60; ++shop) {
        PaintedPicture picture(width, 48);
        const std::vector<Card> cards = PaintStrip(picture, random);
        const engine::CaptureBuffer captured = picture.Capture();
        for (const Card& card : cards) {
            const SampleCut cut = CutSample(captured, card.area, "#121", 0, Gbk(card.name));
            ASSERT_TRUE(cut.Ok()) << card.name << ": " << cut.error;
            // What the dictionary holds never speaks against a right label.
            std::string refusal;
            book.AddSample(cut.glyphs, refusal);
            ASSERT_EQ(refusal, "") << card.name;
        }
    }
    engine::DictionarySlot slot;
    engine::LoadDictionaryText(slot, book.Text());

    int exact = 0;
    constexpr int kStrips = 20;
    for (int shop = 0; shop < kStrips; ++shop) {
        PaintedPicture picture(width, 48);
        const std::vector<Card> cards = PaintStrip(picture, random);
        engine::CaptureBuffer captured = picture.Capture();
        std::string expected;
        for (const Card& card : cards) expected += Gbk(card.name);
        const std::string read =
            engine::RecognizePicture(slot, captured, "#121", 0.95f, {}, 0, nullptr);
        exact += read == expected;
        EXPECT_EQ(Utf8(read), Utf8(expected)) << "strip " << shop;
    }
    EXPECT_EQ(exact, kStrips);
}

}  // namespace
}  // namespace kelvane::glyphs
