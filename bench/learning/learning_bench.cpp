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
//   learn_ms_per_sample          cutting one card and adding its glyphs
//   recognize_strip_learned_ms   reading one strip with the K = 16 dictionary
//   learned_dictionary_entries   entries of that dictionary
//   learn_correct_refused        correct samples (cards and level lines of the
//                                32 learning shops) the learner refused
//   learn_mislabels_refused      share of mislabelled samples refused: each
//                                card and level line given a character more,
//                                one fewer, a digit for a Chinese character
//                                and the reverse, neighbours swapped
// With LEARNING_BENCH_MISSES set, every inexact read is shown on stderr.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "engine/dictionary.h"
#include "engine/recognition.h"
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
// neighbours of different widths swapped.
std::vector<std::string> Mislabels(const std::string& utf8) {
    std::u32string text;
    ocr::DecodeUtf8(utf8, text);
    const auto wide = [](char32_t c) { return c >= 0x80; };
    std::vector<std::u32string> wrong;
    wrong.push_back(text.substr(0, 1) + text);
    wrong.push_back(text + (wide(text.back()) ? U"岚" : U"7"));
    if (text.size() > 1) wrong.push_back(text.substr(0, text.size() - 1));
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::u32string other = text;
        other[i] = wide(text[i]) ? U'4' : U'赤';
        wrong.push_back(other);
        if (i + 1 < text.size() && wide(text[i]) != wide(text[i + 1])) {
            std::u32string swapped = text;
            std::swap(swapped[i], swapped[i + 1]);
            wrong.push_back(swapped);
        }
    }
    std::vector<std::string> out;
    for (const std::u32string& w : wrong) {
        std::string utf8Text;
        for (const char32_t c : w) utf8Text += ocr::EncodeUtf8(c);
        out.push_back(utf8Text);
    }
    return out;
}

// Whether the learner takes a sample as given and refuses it mislabelled.
struct SampleChecks {
    int correctTried = 0;
    int correctRefused = 0;
    int mislabelsTried = 0;
    int mislabelsRefused = 0;

    void Try(const engine::CaptureBuffer& picture, const glyphs::Area& area, const char* colour,
             const std::string& utf8) {
        const glyphs::SampleCut cut = glyphs::CutSample(picture, area, colour, 0, text::Gbk(utf8));
        ++correctTried;
        if (!cut.Ok()) {
            ++correctRefused;
            std::cerr << "learning_bench: refused " << utf8 << ": " << cut.error << "\n";
        }
        for (const std::string& wrong : Mislabels(utf8)) {
            ++mislabelsTried;
            if (!glyphs::CutSample(picture, area, colour, 0, text::Gbk(wrong)).Ok()) {
                ++mislabelsRefused;
            } else if (std::getenv("LEARNING_BENCH_MISSES") != nullptr) {
                std::cerr << "  took " << wrong << " for " << utf8 << "\n";
            }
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
    double learnSeconds = 0;
    int samples = 0;
    int fewestShops = 999;
    double goalShare = 0;
    std::string goalDictionary;
    int learned = 0;
    for (const int k : {4, 8, 12, 16, 24, 32}) {
        for (; learned < k; ++learned) {
            const Shop& shop = learnShops[static_cast<std::size_t>(learned)];
            for (int card = 0; card < shop::kCardCount; ++card) {
                const std::string& name = shop.names[static_cast<std::size_t>(card)];
                const auto start = Clock::now();
                const glyphs::SampleCut cut =
                    glyphs::CutSample(shop.picture, CardArea(card), "#121", 0, text::Gbk(name));
                book.Add(cut.glyphs);
                learnSeconds += std::chrono::duration<double>(Clock::now() - start).count();
                ++samples;
                checks.Try(shop.picture, CardArea(card), "#121", name);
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
        checks.Try(Capture(picture), kLevelBand, "#189", level + "级");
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
    Figure("learn_ms_per_sample", learnSeconds * 1000 / samples, "ms");
    Figure("recognize_strip_learned_ms", readMs[readMs.size() / 2], "ms");
    Figure("learned_dictionary_entries",
           static_cast<double>(engine::ParseDictionary(goalDictionary).size()), "entries");
    std::cerr << "learning_bench: " << checks.mislabelsRefused << " of " << checks.mislabelsTried
              << " mislabelled samples refused, " << checks.correctRefused << " of "
              << checks.correctTried << " correct ones\n";
    Figure("learn_correct_refused", checks.correctRefused, "samples");
    Figure("learn_mislabels_refused",
           static_cast<double>(checks.mislabelsRefused) / checks.mislabelsTried, "share");
    return 0;
}
