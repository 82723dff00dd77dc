// Learned dictionaries on the practice shop's game-style strip.
//
// Shops are drawn in process by the practice shop's own scene code, each
// card with the look the shop's generator gives it. A dictionary is learned
// from the cards of the first K shops (the roster in turn, five names a
// shop) and reads the strip of 20 other shops (random names, other looks)
// at "#121" with similarity 0.95, as the buying tick does. For comparison a
// font-made dictionary (mkdict's cells) reads the same 20 shops.
//
// Prints "figure NAME VALUE UNIT" lines:
//   learned_strip_exact          share of the 20 shops read exactly, K = 16
//   learned_strip_k              fewest shops (of 4, 8, 12, 16, 24, 32) that
//                                read all 20 exactly; 999 when none does
//   font_dictionary_strip_exact  the same share with the font-made dictionary
//   learn_ms_per_sample          cutting one card or level line and adding its
//                                glyphs, the read-back included (processor time)
//   recognize_strip_learned_ms   reading one strip with the K = 16 dictionary
//   learned_dictionary_entries   entries of that dictionary
//   learn_correct_refused        correct samples (cards and level lines of the
//                                32 learning shops) the learner refused
//   learn_mislabels_refused      share of mislabelled samples refused: each
//                                card and level line given a character more,
//                                one fewer, a digit for a Chinese character
//                                and the reverse, neighbours swapped; tried
//                                against the dictionary learned before it
//   learn_mislabels_untellable   of those, the mislabels nothing can tell: a
//                                swap of two characters of one class that
//                                the dictionary does not hold yet
//   learn_mislabels_untellable_refused  share of these refused all the same
// With LEARNING_BENCH_MISSES set, every inexact read is shown on stderr.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "engine/dictionary.h"
#include "engine/recognition.h"
#include "glyphs/glyph_agreement.h"
#include "glyphs/learning.h"
#include "ocr/dictionary_writer.h"
#include "ocr/font_render.h"
#include "shop/shop_scene.h"
#include "shop/shop_state.h"
#include "text/gbk.h"

namespace {

using namespace kelvane;
using Clock = std::chrono::steady_clock;

constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kTestShops = 20;
constexpr int kGoalShops = 16;
const glyphs::Area kStrip{400, 900, 1500, 1079};

void Figure(const char* name, double value, const char* unit) {
    std::printf("figure %s %.3f %s\n", name, value, unit);
}

engine::CaptureBuffer Capture(const ocr::BgrPicture& picture) {
    engine::CaptureBuffer buffer;
    buffer.Hold(picture.pixels, picture.width, picture.height);
    return buffer;
}

struct Shop {
    engine::CaptureBuffer picture;
    std::vector<std::string> names;  // UTF-8, card order
};

// Texts one slip away from a correct one (UTF-8): a character more (the
// first repeated, a Chinese character or digit added at the end), one
// fewer, a digit where a Chinese character is and the reverse, and two
// neighbours swapped.
std::vector<std::u32string> Mislabels(const std::u32string& text) {
    const auto wide = [](char32_t c) { return c >= 0x80; };
    std::vector<std::u32string> wrong;
    wrong.push_back(text.substr(0, 1) + text);
    wrong.push_back(text + (wide(text.back()) ? U"岚" : U"7"));
    if (text.size() > 1) wrong.push_back(text.substr(0, text.size() - 1));
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::u32string other = text;
        other[i] = wide(text[i]) ? U'4' : U'赤';
        wrong.push_back(other);
        if (i + 1 < text.size() && text[i] != text[i + 1]) {
            std::u32string swapped = text;
            std::swap(swapped[i], swapped[i + 1]);
            wrong.push_back(swapped);
        }
    }
    return wrong;
}

std::string Utf8Of(const std::u32string& text) {
    std::string utf8;
    for (const char32_t c : text) utf8 += ocr::EncodeUtf8(c);
    return utf8;
}

// Whether a mislabel can be told at all from the picture and the book: it
// has another number of characters or other classes (Chinese, or digit
// and letter) than the text drawn, or the book holds a character that the
// two texts have in different places. What remains, a swap of two
// characters of one class the book has never seen, cuts into the right
// glyphs with nothing known to speak against them.
bool Tellable(const std::u32string& right, const std::u32string& wrong,
              const glyphs::GlyphBook& book) {
    const auto wide = [](char32_t c) { return c >= 0x80; };
    const auto known = [&](char32_t c) {
        return book.VariantCounts().count(text::Gbk(ocr::EncodeUtf8(c))) != 0;
    };
    if (right.size() != wrong.size()) return true;
    for (std::size_t i = 0; i < right.size(); ++i) {
        if (wide(right[i]) != wide(wrong[i])) return true;
        if (right[i] != wrong[i] && (known(right[i]) || known(wrong[i]))) return true;
    }
    return false;
}

// Whether the learner takes a sample as given and refuses it mislabelled,
// as learn does: the cut, then the book as it is before the sample. The
// correct sample is added after its mislabels are tried.
struct SampleChecks {
    int correctTried = 0;
    int correctRefused = 0;
    int mislabelsTried = 0;
    int mislabelsRefused = 0;
    int untellableTried = 0;
    int untellableRefused = 0;
    double learnSeconds = 0;

    static std::string Refusal(const glyphs::GlyphBook& book, const engine::CaptureBuffer& picture,
                               const glyphs::Area& area, const char* colour,
                               const std::string& gbk) {
        const glyphs::SampleCut cut = glyphs::CutSample(picture, area, colour, 0, gbk);
        return cut.Ok() ? glyphs::Disagreement(book, cut.glyphs) : cut.error;
    }

    void Try(glyphs::GlyphBook& book, const engine::CaptureBuffer& picture,
             const glyphs::Area& area, const char* colour, const std::string& utf8) {
        std::u32string right;
        ocr::DecodeUtf8(utf8, right);
        for (const std::u32string& wrongText : Mislabels(right)) {
            const std::string wrong = Utf8Of(wrongText);
            const bool tellable = Tellable(right, wrongText, book);
            const bool refused = !Refusal(book, picture, area, colour, text::Gbk(wrong)).empty();
            (tellable ? mislabelsTried : untellableTried) += 1;
            (tellable ? mislabelsRefused : untellableRefused) += refused ? 1 : 0;
            if (!refused && std::getenv("LEARNING_BENCH_MISSES") != nullptr) {
                std::cerr << "  took " << wrong << " for " << utf8
                          << (tellable ? "" : " (nothing known)") << "\n";
            }
        }
        // Processor time: the machine is shared, and wall time counts the others.
        const std::clock_t start = std::clock();
        const glyphs::SampleCut cut = glyphs::CutSample(picture, area, colour, 0, text::Gbk(utf8));
        std::string refusal = cut.error;
        if (cut.Ok()) book.AddSample(cut.glyphs, refusal);
        learnSeconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        ++correctTried;
        if (!refusal.empty()) {
            ++correctRefused;
            std::cerr << "learning_bench: refused " << utf8 << ": " << refusal << "\n";
        }
    }
};

Shop DrawShop(shop::ShopState& state, const std::vector<std::string>& names, std::mt19937& random,
              ocr::FontRenderer& font) {
    std::string command = "shop";
    for (const std::string& name : names) command += " " + name;
    shop::Apply(shop::ParseCommand(command), state, random);
    ocr::BgrPicture picture;
    shop::DrawScene(state, font, picture, shop::SceneStyle::Game);
    return {Capture(picture), names};
}

// The level line's band, as the overlay reads it ("#189").
const glyphs::Area kLevelBand{440, 1045, 479, 1079};

glyphs::Area CardArea(int card) {
    const int left = shop::kCardLeft + card * shop::kCardStep;
    return {left, shop::kCardTop, left + shop::kCardWidth - 1, shop::kCardBottom};
}

double ExactShare(engine::DictionarySlot& slot, const std::vector<Shop>& shops) {
    int exact = 0;
    for (const Shop& shop : shops) {
        std::string expected;
        for (const std::string& name : shop.names) expected += text::Gbk(name);
        engine::CaptureBuffer strip = glyphs::CopyArea(shop.picture, kStrip);
        const std::string read =
            engine::RecognizePicture(slot, strip, "#121", 0.95f, {}, 0, nullptr);
        exact += read == expected;
        if (std::getenv("LEARNING_BENCH_MISSES") != nullptr && read != expected) {
            std::cerr << "  read " << text::Utf8(read) << " for " << text::Utf8(expected) << "\n";
        }
    }
    return static_cast<double>(exact) / static_cast<double>(shops.size());
}

}  // namespace

int main() {
    std::string error;
    auto font = ocr::FontRenderer::Open(kFont, 16, error);
    const auto roster = shop::ReadRoster(std::string(KELVANE_SOURCE_DIR) + "/sample/roster.txt");
    if (!font || !roster || roster->empty()) {
        std::cerr << "learning_bench: cannot open the font or the sample roster\n";
        return 1;
    }

    // Learning shops: the roster in turn, with the looks of the shop's generator.
    constexpr int kMaxShops = 32;
    std::mt19937 learnRandom(1);
    shop::ShopState state;
    state.roster = *roster;
    state.varyLooks = true;
    std::vector<Shop> learnShops;
    std::size_t next = 0;
    for (int k = 0; k < kMaxShops; ++k) {
        std::vector<std::string> names;
        for (int i = 0; i < shop::kCardCount; ++i)
            names.push_back((*roster)[next++ % roster->size()].name);
        learnShops.push_back(DrawShop(state, names, learnRandom, *font));
    }
    // Shops to read: names and looks from another generator.
    std::mt19937 testRandom(2026);
    std::uniform_int_distribution<std::size_t> pick(0, roster->size() - 1);
    std::vector<Shop> testShops;
    for (int k = 0; k < kTestShops; ++k) {
        std::vector<std::string> names;
        for (int i = 0; i < shop::kCardCount; ++i)
            names.push_back((*roster)[pick(testRandom)].name);
        testShops.push_back(DrawShop(state, names, testRandom, *font));
    }

    // Learn shop by shop, reading the 20 after each step of the sweep.
    glyphs::GlyphBook book;
    SampleChecks checks;
    int fewestShops = 999;
    double goalShare = 0;
    std::string goalDictionary;
    int learned = 0;
    for (const int k : {4, 8, 12, 16, 24, 32}) {
        for (; learned < k; ++learned) {
            const Shop& shop = learnShops[static_cast<std::size_t>(learned)];
            for (int card = 0; card < shop::kCardCount; ++card) {
                const std::string& name = shop.names[static_cast<std::size_t>(card)];
                checks.Try(book, shop.picture, CardArea(card), "#121", name);
            }
        }
        engine::DictionarySlot slot;
        engine::LoadDictionaryText(slot, book.Text());
        const double share = ExactShare(slot, testShops);
        std::cerr << "learning_bench: K " << k << ", " << book.EntryCount() << " entries, "
                  << share * kTestShops << " of " << kTestShops << " exact\n";
        if (share == 1.0 && fewestShops == 999) fewestShops = k;
        if (k == kGoalShops) {
            goalShare = share;
            goalDictionary = book.Text();
        }
    }

    // Level lines, each level in several looks, tried as the cards are.
    shop::ShopState levels;
    levels.varyLooks = true;
    std::mt19937 levelRandom(3);
    for (int k = 0; k < kMaxShops; ++k) {
        const std::string level = std::to_string(3 + k % 7);
        shop::Apply(shop::ParseCommand("level " + level), levels, levelRandom);
        ocr::BgrPicture picture;
        shop::DrawScene(levels, *font, picture, shop::SceneStyle::Game);
        checks.Try(book, Capture(picture), kLevelBand, "#189", level + "级");
    }

    // The font-made dictionary: every character of the roster, mkdict's cells.
    std::string fontDictionary;
    std::u32string seen;
    for (const shop::Champion& champion : *roster) {
        std::u32string characters;
        ocr::DecodeUtf8(champion.name, characters);
        for (char32_t c : characters) {
            if (seen.find(c) != std::u32string::npos) continue;
            seen += c;
            ocr::GlyphCell cell;
            if (!font->RenderCell(c, cell)) continue;
            fontDictionary += ocr::DictionaryLine(cell, text::Gbk(ocr::EncodeUtf8(c))) + "\r\n";
        }
    }
    engine::DictionarySlot fontSlot;
    engine::LoadDictionaryText(fontSlot, fontDictionary);
    const double fontShare = ExactShare(fontSlot, testShops);

    // Reading one strip with the K = 16 dictionary, variants and all.
    engine::DictionarySlot goalSlot;
    engine::LoadDictionaryText(goalSlot, goalDictionary);
    std::vector<double> readMs;
    for (int round = 0; round < 200; ++round) {
        engine::CaptureBuffer strip =
            glyphs::CopyArea(testShops[round % kTestShops].picture, kStrip);
        const auto start = Clock::now();
        engine::RecognizePicture(goalSlot, strip, "#121", 0.95f, {}, 0, nullptr);
        readMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(readMs.begin(), readMs.begin() + readMs.size() / 2, readMs.end());

    Figure("learned_strip_k", fewestShops, "shops");
    Figure("learned_strip_exact", goalShare, "share");
    Figure("font_dictionary_strip_exact", fontShare, "share");
    Figure("learn_ms_per_sample", checks.learnSeconds * 1000 / checks.correctTried, "ms");
    Figure("recognize_strip_learned_ms", readMs[readMs.size() / 2], "ms");
    Figure("learned_dictionary_entries",
           static_cast<double>(engine::ParseDictionary(goalDictionary).size()), "entries");
    std::cerr << "learning_bench: " << checks.mislabelsRefused << " of " << checks.mislabelsTried
              << " mislabelled samples refused, " << checks.correctRefused << " of "
              << checks.correctTried << " correct ones; " << checks.untellableRefused << " of "
              << checks.untellableTried << " that nothing known can tell\n";
    Figure("learn_correct_refused", checks.correctRefused, "samples");
    Figure("learn_mislabels_refused",
           static_cast<double>(checks.mislabelsRefused) / checks.mislabelsTried, "share");
    Figure("learn_mislabels_untellable", checks.untellableTried, "samples");
    Figure("learn_mislabels_untellable_refused",
           checks.untellableTried == 0
               ? 1.0
               : static_cast<double>(checks.untellableRefused) / checks.untellableTried,
           "share");
    return 0;
}
