#include "glyphs/glyph_agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

#include "engine/dictionary.h"
#include "engine/recognition.h"
#include "text/gbk.h"

namespace kelvane::glyphs {

namespace {

// The similarity the game's text is read with.
constexpr float kReadSimilarity = 0.95f;
// The glyphs are drawn white on black, this far apart and from the edges,
// and read with this colour description: white exactly.
constexpr int kGlyphGap = 2;
constexpr std::string_view kWhite = "FFFFFF-000000";
// A placed entry reads a glyph when it covers these shares of its width
// and of its height: a digit's glyph cut wide, with a neighbour's edge or
// its shadow, is still read as the digit; a part of a character (日 of 明,
// 木 of 林) covers half its width.
constexpr double kCoverWidth = 0.6;
constexpr double kCoverHeight = 0.75;

// Whether two lengths are alike: within `least` pixels, or this share of
// the longer.
bool Alike(int a, int b, int least, double share) {
    return std::abs(a - b) <= std::max(least, static_cast<int>(share * std::max(a, b)));
}

// An entry of the dictionary of about a glyph's size: one that could be
// placed over the glyph and read it (kCoverWidth). Shapes of one character
// differ by a column or two (sub-pixel positions, binarisation over other
// backgrounds).
bool AboutTheSize(const GlyphBook::HeldEntry& entry, const LearnedGlyph& glyph) {
    const bool coversWidth = entry.width >= kCoverWidth * glyph.width &&
                             entry.width <= glyph.width + std::max(2, glyph.width / 5);
    return coversWidth && Alike(entry.height, glyph.height, 2, 0.2);
}

// The sample's Chinese characters together are at least, and at most, these
// shares of the width of as many of the dictionary's Chinese characters of
// their heights (medians of at least kClassSamples entries each): narrow
// ones (川, 小) take a tenth or two off, a character too many a third.
constexpr double kClassLow = 0.8;
constexpr double kClassHigh = 1.25;
constexpr std::size_t kClassSamples = 8;

// Variants of one character at one scale: heights within a fifth (or two
// rows), and then widths within two columns (a column for the phase, one
// for the background), or a seventh of wide glyphs.
bool SameScale(const GlyphBook::HeldEntry& entry, const LearnedGlyph& glyph) {
    return Alike(entry.height, glyph.height, 2, 0.2);
}
bool SameWidth(const GlyphBook::HeldEntry& entry, const LearnedGlyph& glyph) {
    return Alike(entry.width, glyph.width, 2, 0.15);
}

// Glyphs drawn white on black: each where `boxes` puts it.
engine::CaptureBuffer Paint(const std::vector<const LearnedGlyph*>& glyphs,
                            const std::vector<GlyphBox>& boxes, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 0);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const LearnedGlyph& glyph = *glyphs[i];
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                if (glyph.bitmap[static_cast<std::size_t>(y) * glyph.width + x] == 0) continue;
                const std::size_t at = (static_cast<std::size_t>(boxes[i].top + y) * width +
                                        static_cast<std::size_t>(boxes[i].left + x)) *
                                       3;
                pixels[at] = pixels[at + 1] = pixels[at + 2] = 255;
            }
        }
    }
    engine::CaptureBuffer picture;
    picture.Hold(std::move(pixels), width, height);
    return picture;
}

// What a reading picture shows: glyphs side by side, apart, and below them
// optionally the whole line as it was cut, from lineTop down.
struct ReadingPicture {
    engine::CaptureBuffer picture;
    std::vector<GlyphBox> boxes;  // of the glyphs apart, then of those on the line
    int lineTop = 0;              // 0: no line
};

ReadingPicture Draw(const std::vector<const LearnedGlyph*>& apart,
                    const std::vector<const LearnedGlyph*>& line) {
    ReadingPicture drawn;
    std::vector<const LearnedGlyph*> painted = apart;
    int width = kGlyphGap;
    int height = 0;
    for (const LearnedGlyph* glyph : apart) {
        drawn.boxes.push_back(
            {width, kGlyphGap, width + glyph->width - 1, kGlyphGap + glyph->height - 1});
        width += glyph->width + kGlyphGap;
        height = std::max(height, glyph->height);
    }
    height += 2 * kGlyphGap;
    std::vector<GlyphBox> boxes = drawn.boxes;
    if (!line.empty()) {
        drawn.lineTop = height;
        // Where each glyph was: its box's corner, and its bitmap's size.
        const auto placed = [](const LearnedGlyph* glyph) {
            return GlyphBox{glyph->box.left, glyph->box.top, glyph->box.left + glyph->width - 1,
                            glyph->box.top + glyph->height - 1};
        };
        GlyphBox extent = placed(line.front());
        for (const LearnedGlyph* glyph : line) {
            const GlyphBox box = placed(glyph);
            extent = {std::min(extent.left, box.left), std::min(extent.top, box.top),
                      std::max(extent.right, box.right), std::max(extent.bottom, box.bottom)};
        }
        for (const LearnedGlyph* glyph : line) {
            painted.push_back(glyph);
            const GlyphBox box = placed(glyph);
            boxes.push_back({box.left - extent.left + kGlyphGap, box.top - extent.top + height,
                             box.right - extent.left + kGlyphGap,
                             box.bottom - extent.top + height});
        }
        width = std::max(width, extent.Width() + 2 * kGlyphGap);
        height += extent.Height() + kGlyphGap;
    }
    drawn.boxes = boxes;
    drawn.picture = Paint(painted, boxes, width, height);
    return drawn;
}

// The entry of one dictionary line of a sub-pixel dictionary (none when the
// line gives none), parsed once per thread: samples are read back against
// the same lines again and again.
const engine::GlyphList& ParsedLine(std::string_view line) {
    constexpr std::size_t kMostLinesKept = 1u << 16;
    thread_local std::unordered_map<std::string, engine::GlyphList> parsed;
    if (parsed.size() >= kMostLinesKept) parsed.clear();
    auto [at, added] = parsed.try_emplace(std::string(line));
    if (added) {
        at->second = engine::ParseDictionary(std::string(engine::kSubPixelMark) + "\r\n" +
                                             std::string(line));
    }
    return at->second;
}

// The entries of a dictionary (lines without the sub-pixel mark, CR LF after
// each) that the engine places on the picture.
std::vector<engine::GlyphRecord> Read(const ReadingPicture& drawn, const std::string& lines) {
    std::vector<engine::GlyphRecord> records;
    if (lines.empty()) return records;
    // The entries the parser would give, in its order, from lines parsed
    // before; a text past the parser's caps is parsed whole, as it would be.
    engine::GlyphList entries;
    std::set<std::pair<int, int>> sizes;
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = lines.find("\r\n", start);
        if (end == std::string::npos) end = lines.size();
        for (const engine::GlyphEntry& entry :
             ParsedLine(std::string_view(lines).substr(start, end - start))) {
            entries.push_back(entry);
            sizes.insert({entry.outerWidth, entry.outerHeight});
        }
        start = end + 2;
    }
    engine::DictionarySlot slot;
    if (entries.size() <= static_cast<std::size_t>(engine::kMaxEntries) &&
        sizes.size() <= static_cast<std::size_t>(engine::kMaxGlyphSizes)) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const engine::GlyphEntry& a, const engine::GlyphEntry& b) {
                             return a.sortKey > b.sortKey;
                         });
        slot.entries = std::make_shared<const engine::GlyphList>(std::move(entries));
    } else {
        engine::LoadDictionaryText(slot, std::string(engine::kSubPixelMark) + "\r\n" + lines);
    }
    engine::CaptureBuffer picture = drawn.picture;
    engine::RecognizePicture(slot, picture, kWhite, kReadSimilarity, {}, 0, &records);
    return records;
}

// For each glyph apart, the texts of the records placed over it.
std::vector<std::vector<std::string>> GlyphReads(const ReadingPicture& drawn,
                                                 const std::vector<engine::GlyphRecord>& records) {
    std::vector<std::vector<std::string>> reads(drawn.boxes.size());
    for (const engine::GlyphRecord& record : records) {
        for (std::size_t i = 0; i < drawn.boxes.size(); ++i) {
            const GlyphBox& box = drawn.boxes[i];
            const int across = std::min(record.right, box.right) - std::max(record.left, box.left);
            const int down = std::min(record.bottom, box.bottom) - std::max(record.top, box.top);
            if (across + 1 >= kCoverWidth * box.Width() &&
                down + 1 >= kCoverHeight * box.Height()) {
                reads[i].push_back(record.text);
            }
        }
    }
    return reads;
}

// The characters of the text the records on the line read, left to right,
// when they are not in the order of the labels: empty when they are. Only
// the labels' own characters count: a known small glyph may be placed on a
// stroke of an unknown character.
std::string LineOutOfOrder(const ReadingPicture& drawn, std::vector<engine::GlyphRecord> records,
                           const std::vector<LearnedGlyph>& glyphs) {
    if (drawn.lineTop == 0) return {};
    const auto labelled = [&](const engine::GlyphRecord& record) {
        return std::any_of(glyphs.begin(), glyphs.end(),
                           [&](const LearnedGlyph& glyph) { return glyph.text == record.text; });
    };
    std::erase_if(records, [&](const engine::GlyphRecord& record) {
        return record.top < drawn.lineTop || !labelled(record);
    });
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.left < b.left; });
    std::size_t next = 0;
    bool inOrder = true;
    for (const engine::GlyphRecord& record : records) {
        while (next < glyphs.size() && glyphs[next].text != record.text) ++next;
        if (next == glyphs.size()) {
            inOrder = false;
            break;
        }
        ++next;
    }
    if (inOrder) return {};
    std::string read;
    for (const engine::GlyphRecord& record : records) read += text::Utf8(record.text);
    return read;
}

bool Reads(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string GlyphName(std::size_t i, const LearnedGlyph& glyph) {
    return "glyph " + std::to_string(i + 1) + " (" + std::to_string(glyph.width) + " x " +
           std::to_string(glyph.height) + " px), labelled " + text::Utf8(glyph.text) + ", ";
}

// Two glyphs of the sample with one label must read as each other.
std::string SelfDisagreement(const std::vector<LearnedGlyph>& glyphs) {
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
            if (glyphs[i].text != glyphs[j].text || IsFullWidthSymbol(glyphs[i].text)) continue;
            const ReadingPicture pair = Draw({&glyphs[i], &glyphs[j]}, {});
            const std::string first = GlyphLine(glyphs[i]) + "\r\n";
            const std::string second = GlyphLine(glyphs[j]) + "\r\n";
            if (Reads(GlyphReads(pair, Read(pair, second))[0], glyphs[i].text) ||
                Reads(GlyphReads(pair, Read(pair, first))[1], glyphs[i].text)) {
                continue;
            }
            return GlyphName(i, glyphs[i]) + "does not look like glyph " + std::to_string(j + 1) +
                   ", labelled the same";
        }
    }
    return {};
}

// The dictionary's lines for the entries `wanted` picks, CR LF after each.
template <typename Wanted>
std::string Lines(const GlyphBook& book, Wanted wanted) {
    std::string lines;
    for (const GlyphBook::HeldEntry& entry : book.Entries()) {
        if (!wanted(entry)) continue;
        lines += entry.line;
        lines += "\r\n";
    }
    return lines;
}

}  // namespace

std::string Disagreement(const GlyphBook& book, const std::vector<LearnedGlyph>& glyphs) {
    if (std::string self = SelfDisagreement(glyphs); !self.empty()) return self;
    if (book.Entries().empty() || glyphs.empty()) return {};

    // Sizes: a glyph of its label's height must have one of its widths.
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const LearnedGlyph& glyph = glyphs[i];
        if (IsFullWidthSymbol(glyph.text)) continue;
        int narrowest = 0;
        int widest = 0;
        bool agrees = false;
        for (const GlyphBook::HeldEntry& entry : book.Entries()) {
            if (entry.text != glyph.text || !SameScale(entry, glyph)) continue;
            narrowest = narrowest == 0 ? entry.width : std::min(narrowest, entry.width);
            widest = std::max(widest, entry.width);
            agrees = agrees || SameWidth(entry, glyph);
        }
        if (widest > 0 && !agrees) {
            return GlyphName(i, glyph) + "is not as wide as the dictionary's " +
                   text::Utf8(glyph.text) + " of its height (" + std::to_string(narrowest) +
                   (narrowest == widest ? "" : " to " + std::to_string(widest)) + " px)";
        }
    }

    // Widths of the class: the sample's Chinese characters together are
    // about as wide as the dictionary's of their heights. A text with more
    // characters than the picture cuts it into narrower pieces.
    double cutWidth = 0;
    double heldWidth = 0;
    int compared = 0;
    for (const LearnedGlyph& glyph : glyphs) {
        if (glyph.text.size() != 2 || IsFullWidthSymbol(glyph.text)) continue;
        std::vector<int> widths;
        for (const GlyphBook::HeldEntry& entry : book.Entries()) {
            if (entry.text.size() == 2 && !IsFullWidthSymbol(entry.text) &&
                SameScale(entry, glyph)) {
                widths.push_back(entry.width);
            }
        }
        if (widths.size() < kClassSamples) continue;
        std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
        heldWidth += widths[widths.size() / 2];
        cutWidth += glyph.width;
        ++compared;
    }
    if (compared >= 2 && (cutWidth < kClassLow * heldWidth || cutWidth > kClassHigh * heldWidth)) {
        return "the Chinese characters are cut " +
               std::to_string(std::lround(cutWidth / compared)) +
               " px wide on average; the dictionary's of their height are " +
               std::to_string(std::lround(heldWidth / compared)) +
               " px: the text has more or fewer characters than the picture shows";
    }

    // Reading: the glyphs apart, and the line as it was cut. A glyph read
    // as another character, that none of its label's entries read; or the
    // labels' characters read on the line in another order. A glyph the
    // book holds as it is, with its label, needs no reading apart.
    std::vector<std::size_t> unknown;
    std::vector<const LearnedGlyph*> drawn;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (book.Holds(glyphs[i])) continue;
        unknown.push_back(i);
        drawn.push_back(&glyphs[i]);
    }
    if (unknown.empty()) return {};
    // The line as it was cut, below the glyphs apart.
    std::vector<const LearnedGlyph*> line;
    if (glyphs.size() > 1) {
        for (const LearnedGlyph& glyph : glyphs) line.push_back(&glyph);
    }
    const ReadingPicture picture = Draw(drawn, line);
    // Entries about the size of a glyph; and, for the line, of its labels'
    // characters any that fit in it, since a mislabel cuts the line into
    // pieces of other widths than its characters'.
    int lineTop = glyphs.front().box.top;
    int lineBottom = lineTop;
    for (const LearnedGlyph& glyph : glyphs) {
        lineTop = std::min(lineTop, glyph.box.top);
        lineBottom = std::max(lineBottom, glyph.box.top + glyph.height - 1);
    }
    const auto near = [&](const GlyphBook::HeldEntry& entry) {
        return std::any_of(glyphs.begin(), glyphs.end(), [&](const LearnedGlyph& glyph) {
            return AboutTheSize(entry, glyph) ||
                   (glyph.text == entry.text && entry.height <= lineBottom - lineTop + 3);
        });
    };
    const std::vector<engine::GlyphRecord> records = Read(picture, Lines(book, near));
    if (const std::string read = LineOutOfOrder(picture, records, glyphs); !read.empty()) {
        return "the dictionary reads " + read + " on the line, not in the order of the text";
    }
    // Which glyph of the sample each box shows.
    std::vector<std::size_t> shown = unknown;
    for (std::size_t i = 0; i < line.size(); ++i) shown.push_back(i);
    const std::vector<std::vector<std::string>> reads = GlyphReads(picture, records);
    std::vector<std::size_t> others;  // boxes read as another character
    for (std::size_t b = 0; b < shown.size(); ++b) {
        if (!reads[b].empty() && !Reads(reads[b], glyphs[shown[b]].text)) others.push_back(b);
    }
    if (others.empty()) return {};
    const auto ownLabel = [&](const GlyphBook::HeldEntry& entry) {
        return std::any_of(others.begin(), others.end(), [&](std::size_t b) {
            const LearnedGlyph& glyph = glyphs[shown[b]];
            return entry.text == glyph.text && AboutTheSize(entry, glyph);
        });
    };
    const std::vector<std::vector<std::string>> own =
        GlyphReads(picture, Read(picture, Lines(book, ownLabel)));
    const auto ownReads = [&](std::size_t i) {
        for (std::size_t b = 0; b < shown.size(); ++b) {
            if (shown[b] == i && Reads(own[b], glyphs[i].text)) return true;
        }
        return false;
    };
    for (const std::size_t b : others) {
        const std::size_t i = shown[b];
        if (ownReads(i)) continue;
        return GlyphName(i, glyphs[i]) + "reads as " + text::Utf8(reads[b].front()) +
               " with the dictionary, which holds no " + text::Utf8(glyphs[i].text) + " like it";
    }
    return {};
}

}  // namespace kelvane::glyphs
