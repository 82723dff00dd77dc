// Learned dictionaries on text placed between pixels, drawn by Qt's painter
// (hinted only vertically, quarter-pixel phases, another font than the
// practice shop's), the way web engines and scaled game interfaces draw.
//
// Shop strips of 1101 x 180 with five names of the sample roster (its first
// 30, so that 8 strips show each at least once) at 18 px,
// each card with its own plate, offset and phase. A dictionary is learned
// from the first K strips (the roster in turn) and reads 20 other strips
// (random names) at "#121" with similarity 0.95, as the buying tick does:
// with the tolerant comparison its mark asks for, and with today's
// comparison of the same cells (the mark taken out), in the same run.
//
// Prints "figure NAME VALUE UNIT" lines:
//   subpixel_learned_k               fewest strips (of 2, 4, 6, 8, 12, 16, 24, 32)
//                                    that read all 20 exactly; 999 when none
//   subpixel_plain_learned_k         the same with today's comparison
//   subpixel_strip_exact_k8          share of the 20 read exactly from 8 strips
//   subpixel_plain_strip_exact_k8    the same with today's comparison
//   subpixel_correct_refused         cards of the 32 learning strips the learner
//                                    refused (all are labelled right)
//   subpixel_wrong_characters        glyphs read as another character than the
//                                    one drawn there, summed over every K
//   subpixel_distractor_wrong_characters  the same reads (K = 8) with a font-made
//                                    GB2312 level 1 dictionary merged in
//   subpixel_distractor_strip_exact  share read exactly with the distractors
//   recognize_strip_subpixel_ms      one strip, the K = 8 dictionary, variants
//                                    and all (median processor time)
//   recognize_strip_subpixel_plain_ms  the same cells with today's comparison
//   recognize_strip_subpixel_gb2312_ms the K = 8 dictionary with GB2312 merged in
// With SUBPIXEL_BENCH_MISSES set, every inexact read is shown on stderr.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "engine/dictionary.h"
#include "engine/recognition.h"
#include "glyphs/glyph_cut.h"
#include "glyphs/learning.h"
#include "glyphs/painted_text.h"
#include "ocr/dictionary_writer.h"
#include "ocr/font_render.h"
#include "shop/shop_state.h"
#include "text/gbk.h"

namespace {

using namespace kelvane;

constexpr const char* kCellFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kPixelSize = 18;
constexpr int kStripWidth = 1101;
constexpr int kStripHeight = 180;
constexpr int kCards = 5;
constexpr int kCardStep = 220;
constexpr int kCardWidth = 210;
constexpr int kTestStrips = 20;
constexpr int kGoalStrips = 8;
// The first 30 names of the sample roster: 8 strips of five cards show each
// of them at least once.
constexpr std::size_t kRosterNames = 30;

void Figure(const char* name, double value, const char* unit) {
    std::printf("figure %s %.3f %s\n", name, value, unit);
}

struct Strip {
    engine::CaptureBuffer picture;
    std::vector<std::string> names;  // UTF-8, card order
    std::string expected;            // GBK
    // Each character drawn (GBK) and the columns of its advance.
    std::vector<std::pair<std::string, std::pair<int, int>>> drawn;
};

glyphs::Area CardArea(int card) {
    const int left = 4 + card * kCardStep;
    return {left, 120, left + kCardWidth - 1, kStripHeight - 1};
}

Strip PaintStrip(const std::vector<std::string>& names, std::mt19937& random) {
    std::uniform_int_distribution<int> grey(35, 85);
    std::uniform_int_distribution<int> dx(6, 60);
    std::uniform_int_distribution<int> dy(130, 150);
    std::uniform_int_distribution<int> quarter(0, 3);
    testing::PaintedPicture picture(kStripWidth, kStripHeight);
    Strip strip;
    for (int card = 0; card < kCards; ++card) {
        const glyphs::Area area = CardArea(card);
        const int top = grey(random);
        picture.Plate(area.x1, 4, area.x2, area.y2, top, top - 20);
        const std::string& name = names[static_cast<std::size_t>(card)];
        testing::PaintedText text{name, area.x1 + dx(random), dy(random), 0xF0C060, true};
        text.phase = quarter(random) / 4.0;
        text.subPixel = true;
        const auto advances = picture.Text(text, kPixelSize);
        const std::vector<std::string> characters = glyphs::SplitCharacters(text::Gbk(name));
        for (std::size_t i = 0; i < characters.size() && i < advances.size(); ++i) {
            strip.drawn.push_back({characters[i], advances[i]});
        }
        strip.names.push_back(name);
        strip.expected += text::Gbk(name);
    }
    strip.picture = picture.Capture();
    return strip;
}

// Glyphs read as another character than the one drawn where they stand
// (their centre inside its advance), or where none was drawn.
int WrongCharacters(const std::vector<engine::GlyphRecord>& read, const Strip& strip) {
    int wrong = 0;
    for (const engine::GlyphRecord& glyph : read) {
        const int centre = (glyph.left + glyph.right) / 2;
        const auto drawn =
            std::find_if(strip.drawn.begin(), strip.drawn.end(), [&](const auto& character) {
                return character.second.first <= centre && centre <= character.second.second;
            });
        wrong += drawn == strip.drawn.end() || drawn->first != glyph.text;
    }
    return wrong;
}

struct Reads {
    int exact = 0;
    int wrong = 0;
};

std::string ReadStrip(engine::DictionarySlot& slot, const Strip& strip,
                      std::vector<engine::GlyphRecord>& glyphs) {
    engine::CaptureBuffer copy;
    copy.Hold(strip.picture.pixels, strip.picture.width, strip.picture.height);
    glyphs.clear();
    return engine::RecognizePicture(slot, copy, "#121", 0.95f, {}, 0, &glyphs);
}

Reads ReadAll(const std::string& dictionary, const std::vector<Strip>& strips, const char* label) {
    engine::DictionarySlot slot;
    engine::LoadDictionaryText(slot, dictionary);
    Reads reads;
    for (const Strip& strip : strips) {
        std::vector<engine::GlyphRecord> glyphs;
        const std::string read = ReadStrip(slot, strip, glyphs);
        reads.exact += read == strip.expected;
        const int wrong = WrongCharacters(glyphs, strip);
        reads.wrong += wrong;
        if (wrong != 0) {
            std::cerr << "  " << label << ": " << wrong << " wrong in " << text::Utf8(read)
                      << " for " << text::Utf8(strip.expected) << "\n";
        }
        if (std::getenv("SUBPIXEL_BENCH_MISSES") != nullptr && read != strip.expected) {
            std::cerr << "  " << label << ": read " << text::Utf8(read) << " for "
                      << text::Utf8(strip.expected) << "\n";
        }
    }
    return reads;
}

std::string WithoutMark(std::string text) {
    const std::string mark = std::string(engine::kSubPixelMark) + "\r\n";
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.erase(at, mark.size());
    return text;
}

std::string Gb2312Cells(ocr::FontRenderer& font) {
    std::string dictionary;
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9) break;  // D7FA..D7FE are unassigned
            const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
            std::u32string c;
            ocr::GlyphCell cell;
            if (!ocr::DecodeGbk(gbk, c) || c.size() != 1 || !font.RenderCell(c[0], cell)) continue;
            const std::string line = ocr::DictionaryLine(cell, gbk);
            if (!line.empty()) dictionary += line + "\r\n";
        }
    }
    return dictionary;
}

// The processor time of this thread: what a read costs, unlike the time on
// the clock, does not grow when other programs share the machine.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double MedianReadMs(const std::string& dictionary, const std::vector<Strip>& strips) {
    engine::DictionarySlot slot;
    engine::LoadDictionaryText(slot, dictionary);
    std::vector<double> ms;
    for (int round = 0; round < 200; ++round) {
        const Strip& strip = strips[static_cast<std::size_t>(round) % strips.size()];
        engine::CaptureBuffer copy;
        copy.Hold(strip.picture.pixels, strip.picture.width, strip.picture.height);
        const double start = ThreadCpuMs();
        engine::RecognizePicture(slot, copy, "#121", 0.95f, {}, 0, nullptr);
        ms.push_back(ThreadCpuMs() - start);
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main() {
    auto roster = shop::ReadRoster(std::string(KELVANE_SOURCE_DIR) + "/sample/roster.txt");
    std::string error;
    auto cellFont = ocr::FontRenderer::Open(kCellFont, kPixelSize, error);
    if (!roster || roster->size() < kRosterNames || !cellFont) {
        std::cerr << "subpixel_bench: cannot open the sample roster or the cell font\n";
        return 1;
    }
    roster->resize(kRosterNames);

    constexpr int kMaxStrips = 32;
    std::mt19937 learnRandom(7);
    std::vector<Strip> learnStrips;
    std::size_t next = 0;
    for (int k = 0; k < kMaxStrips; ++k) {
        std::vector<std::string> names;
        for (int card = 0; card < kCards; ++card)
            names.push_back((*roster)[next++ % roster->size()].name);
        learnStrips.push_back(PaintStrip(names, learnRandom));
    }
    std::mt19937 testRandom(2027);
    std::uniform_int_distribution<std::size_t> pick(0, roster->size() - 1);
    std::vector<Strip> testStrips;
    for (int k = 0; k < kTestStrips; ++k) {
        std::vector<std::string> names;
        for (int card = 0; card < kCards; ++card) names.push_back((*roster)[pick(testRandom)].name);
        testStrips.push_back(PaintStrip(names, testRandom));
    }

    glyphs::GlyphBook book;
    int learned = 0;
    int fewest = 999;
    int fewestPlain = 999;
    int wrong = 0;
    int refused = 0;
    Reads goal;
    Reads goalPlain;
    std::string goalDictionary;
    for (const int k : {2, 4, 6, 8, 12, 16, 24, 32}) {
        for (; learned < k; ++learned) {
            const Strip& strip = learnStrips[static_cast<std::size_t>(learned)];
            for (int card = 0; card < kCards; ++card) {
                const glyphs::SampleCut cut =
                    glyphs::CutSample(strip.picture, CardArea(card), "#121", 0,
                                      text::Gbk(strip.names[static_cast<std::size_t>(card)]));
                std::string refusal = cut.error;
                if (cut.Ok()) book.AddSample(cut.glyphs, refusal);
                if (!refusal.empty()) {
                    ++refused;
                    std::cerr << "subpixel_bench: refused: " << refusal << "\n";
                }
            }
        }
        const Reads tolerant = ReadAll(book.Text(), testStrips, "tolerant");
        const Reads plain = ReadAll(WithoutMark(book.Text()), testStrips, "plain");
        std::cerr << "subpixel_bench: K " << k << ", " << book.EntryCount() << " entries, "
                  << tolerant.exact << " of " << kTestStrips << " exact (" << tolerant.wrong
                  << " wrong characters), today's comparison " << plain.exact << "\n";
        wrong += tolerant.wrong;
        if (tolerant.exact == kTestStrips && fewest == 999) fewest = k;
        if (plain.exact == kTestStrips && fewestPlain == 999) fewestPlain = k;
        if (k == kGoalStrips) {
            goal = tolerant;
            goalPlain = plain;
            goalDictionary = book.Text();
        }
    }

    const std::string withGb2312 = goalDictionary + Gb2312Cells(*cellFont);
    const Reads distracted = ReadAll(withGb2312, testStrips, "with GB2312");
    std::cerr << "subpixel_bench: K " << kGoalStrips << " with GB2312 level 1 merged in, "
              << engine::ParseDictionary(withGb2312).size() << " entries: " << distracted.exact
              << " of " << kTestStrips << " exact, " << distracted.wrong << " wrong characters\n";

    Figure("subpixel_learned_k", fewest, "strips");
    Figure("subpixel_plain_learned_k", fewestPlain, "strips");
    Figure("subpixel_strip_exact_k8", static_cast<double>(goal.exact) / kTestStrips, "share");
    Figure("subpixel_plain_strip_exact_k8", static_cast<double>(goalPlain.exact) / kTestStrips,
           "share");
    Figure("subpixel_wrong_characters", wrong, "characters");
    Figure("subpixel_correct_refused", refused, "samples");
    Figure("subpixel_distractor_wrong_characters", distracted.wrong, "characters");
    Figure("subpixel_distractor_strip_exact", static_cast<double>(distracted.exact) / kTestStrips,
           "share");
    Figure("recognize_strip_subpixel_ms", MedianReadMs(goalDictionary, testStrips), "ms");
    Figure("recognize_strip_subpixel_plain_ms",
           MedianReadMs(WithoutMark(goalDictionary), testStrips), "ms");
    Figure("recognize_strip_subpixel_gb2312_ms", MedianReadMs(withGb2312, testStrips), "ms");
    return 0;
}
