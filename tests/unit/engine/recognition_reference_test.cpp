// The recognition core against a plain, unoptimised reading of the scan on
// random dictionaries and pictures: every shortcut of the engine (skipped
// rows and empty windows, word-wise rows, row order, the set-cell bound)
// must leave the text and the glyph records unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/recognition.h"
#include "unit/engine/test_support.h"

namespace kelvane::engine {
namespace {

struct Reference {
    const GlyphList& entries;
    const ForegroundMask& mask;
    int w;
    int h;
    std::vector<std::uint8_t> claim;
    std::vector<int> glyphMap;
    int placed = 0;

    int Nearest(double v) const { return static_cast<int>(std::floor(v + 0.5)); }

    void Place(const GlyphEntry& e, int index, int x, int y) {
        glyphMap[y * w + x] = index + 1;
        for (int r = y; r < y + e.outerHeight; ++r) {
            for (int c = 0; c < e.outerWidth; ++c)
                claim[r * w + x + c] = static_cast<std::uint8_t>(e.outerWidth - c);
        }
        ++placed;
    }

    std::string Run(double s, std::string_view separator, std::vector<GlyphRecord>& out) {
        claim.assign(w * h, 0);
        glyphMap.assign(w * h, 0);
        const bool exact = s - 0.95 > 1e-7;
        for (const GlyphGroup& g : FindGroups(entries)) {
            if (w < g.width || h < g.height) continue;
            std::vector<std::int16_t> counts;
            ComputeWindowCounts(mask, w, h, g.width, g.height, counts);
            for (int y = 0; y + g.height <= h; ++y) {
                int x = 0;
                while (x <= w - g.width) {
                    while (x <= w - g.width && claim[y * w + x] != 0) x += claim[y * w + x];
                    if (x > w - g.width) break;
                    const int v = counts[y * w + x];
                    int chosen = -1;
                    int best = 0;
                    bool claimed = false;
                    int next = 0;
                    for (int i = g.first; i < g.last && !claimed; ++i) {
                        const GlyphEntry& e = entries[i];
                        const int allowance =
                            Nearest((1 - s) * e.bitmapWidth * e.bitmapHeight * 0.5);
                        const int t = Nearest((1 - s) * e.pixelCount * 0.5);
                        const bool candidate =
                            exact
                                ? e.pixelCount == v
                                : std::max(e.pixelCount - t, 1) <= v &&
                                      v <= std::min(e.pixelCount + t, e.outerWidth * e.outerHeight);
                        if (!candidate) continue;
                        int mismatches = 0;
                        bool failed = false;
                        for (int r = 0; r < e.bitmapHeight && !claimed && !(failed && !exact);
                             ++r) {
                            for (int c = 0; c < e.bitmapWidth; ++c) {
                                const int cell = (y + r) * w + x + e.leftPad + c;
                                if (claim[cell] != 0) {
                                    claimed = true;
                                    next = x + e.leftPad + c + claim[cell];
                                    break;
                                }
                                if (e.bitmap[r * e.bitmapWidth + c] != mask[cell]) {
                                    ++mismatches;
                                    if (exact || mismatches > allowance) {
                                        failed = true;
                                        break;
                                    }
                                }
                            }
                        }
                        if (claimed) break;
                        if (exact && !failed) {
                            chosen = i;
                            break;
                        }
                        if (!exact && !failed && mismatches < e.bitmapWidth * e.bitmapHeight &&
                            (chosen < 0 || mismatches < best)) {
                            chosen = i;
                            best = mismatches;
                        }
                    }
                    if (chosen >= 0) Place(entries[chosen], chosen, x, y);
                    x = claimed ? next : chosen >= 0 ? x + g.width : x + 1;
                }
            }
        }
        return Assemble(separator, out);
    }

    std::string Assemble(std::string_view separator, std::vector<GlyphRecord>& out) {
        const int n = std::min(placed, kMaxGlyphs);
        if (n <= 0) return {};
        std::vector<GlyphRecord> records;
        for (int i = 0; i < w * h && static_cast<int>(records.size()) < n; ++i) {
            if (glyphMap[i] == 0) continue;
            const GlyphEntry& e = entries[glyphMap[i] - 1];
            const int x = i % w;
            const int y = i / w;
            records.push_back({e.text, x, y, x + e.outerWidth - 1, y + e.outerHeight - 1});
        }
        std::vector<bool> taken(n, false);
        out.clear();
        std::string text;
        while (static_cast<int>(out.size()) < n) {
            int first = 0;
            while (taken[first]) ++first;
            int top = records[first].top;
            int bottom = records[first].bottom;
            for (int k = first + 1; k < n; ++k) {
                if (taken[k]) continue;
                if (records[k].top <= top && top <= records[k].bottom) {
                    top = records[k].top;
                    bottom = std::max(bottom, records[k].bottom);
                } else if (records[k].top <= bottom && bottom <= records[k].bottom) {
                    bottom = records[k].bottom;
                }
            }
            const std::size_t start = out.size();
            for (int k = first; k < n; ++k) {
                if (!taken[k] && records[k].top >= top && records[k].bottom <= bottom) {
                    taken[k] = true;
                    out.push_back(records[k]);
                }
            }
            for (std::size_t m = out.size() - 1; m > start; --m) {
                for (std::size_t l = start; l < m; ++l) {
                    if (out[m].left < out[l].left) std::swap(out[l], out[m]);
                }
            }
            for (std::size_t k = start; k < out.size(); ++k) text += out[k].text;
            text += separator;
        }
        return text;
    }
};

// The engine's reading of `picture` and the reference's, on copies.
struct Readings {
    std::string text;
    std::vector<GlyphRecord> glyphs;
    std::string expectedText;
    std::vector<GlyphRecord> expected;
};

Readings ReadBoth(const std::string& dictionary, const CaptureBuffer& picture, float similarity) {
    Readings readings;
    CaptureBuffer copy = picture;
    DictionarySlot slot;
    LoadDictionaryText(slot, dictionary);
    readings.text = RecognizePicture(slot, copy, "#128", similarity, "|", 0, &readings.glyphs);

    const GlyphList entries = ParseDictionary(dictionary);
    CaptureBuffer maskPicture = picture;
    const ForegroundMask mask = Binarize(maskPicture, "#128", 0);
    Reference reference{entries, mask, picture.width, picture.height, {}, {}, 0};
    double s = similarity;
    if (s <= 1e-7 || s - 1.0 > 1e-7) s = 1.0;
    readings.expectedText = reference.Run(s, "|", readings.expected);
    return readings;
}

// Random '#'/'.' rows, about `percent` of them set.
testing::Rows RandomRows(std::mt19937& random, int width, int height, int percent) {
    testing::Rows rows(height, std::string(width, '.'));
    for (auto& row : rows) {
        for (char& c : row)
            c = std::uniform_int_distribution<int>(0, 99)(random) < percent ? '#' : '.';
    }
    return rows;
}

TEST(RecognitionReferenceTest, RandomDictionariesAndPictures) {
    std::mt19937 random(20240601);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const float similarities[] = {0.0f, 0.95f, 0.9f, 0.7f, 0.4f};
    int recognised = 0;
    for (int round = 0; round < 300; ++round) {
        // Entries of a few outer sizes, one of them wider than a word.
        std::vector<std::string> lines;
        std::vector<testing::Rows> drawn;
        const int sizes = uniform(1, 3);
        for (int size = 0; size < sizes; ++size) {
            const int outerWidth = uniform(0, 9) == 0 ? uniform(65, 70) : uniform(2, 8);
            const int outerHeight = uniform(2, 7);
            const int count = uniform(1, 5);
            for (int k = 0; k < count; ++k) {
                const int leftPad = uniform(0, outerWidth - 1);
                const int bitmapWidth = uniform(1, outerWidth - leftPad);
                const int bitmapHeight = uniform(1, outerHeight);
                testing::Rows rows(bitmapHeight, std::string(bitmapWidth, '.'));
                for (auto& row : rows) {
                    for (char& c : row) c = uniform(0, 1) ? '#' : '.';
                }
                const int declared =
                    uniform(0, 9) == 0 ? uniform(0, bitmapWidth * bitmapHeight) : -1;
                lines.push_back(testing::LongLine(
                    rows, std::string(1, static_cast<char>('a' + lines.size() % 26)), leftPad,
                    outerWidth, outerHeight, declared));
                drawn.push_back(rows);
            }
        }
        const std::string dictionary = testing::Lines(lines);

        // Stamps of the entries' bitmaps, overlapping at times, and noise.
        const int w = uniform(10, 110);
        const int h = uniform(5, 30);
        CaptureBuffer picture = testing::BlackPicture(w, h);
        const int stamps = uniform(0, 25);
        for (int k = 0; k < stamps; ++k) {
            const testing::Rows& rows = drawn[uniform(0, static_cast<int>(drawn.size()) - 1)];
            const int x = uniform(0, std::max(0, w - static_cast<int>(rows[0].size())));
            const int y = uniform(0, std::max(0, h - static_cast<int>(rows.size())));
            if (x + static_cast<int>(rows[0].size()) <= w &&
                y + static_cast<int>(rows.size()) <= h) {
                testing::Paint(picture, x, y, rows);
            }
        }
        const int noise = uniform(0, 3) * w * h / 100;
        for (int k = 0; k < noise; ++k) {
            std::uint8_t* p = picture.Pixel(uniform(0, w - 1), uniform(0, h - 1));
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 - p[0]);
        }

        for (const float similarity : similarities) {
            const Readings r = ReadBoth(dictionary, picture, similarity);
            ASSERT_EQ(r.text, r.expectedText)
                << "round " << round << " similarity " << similarity << "\n"
                << dictionary;
            if (!r.expectedText.empty()) {
                ASSERT_EQ(r.glyphs, r.expected) << "round " << round;
                ++recognised;
            }
        }
    }
    EXPECT_GT(recognised, 300);  // the rounds do exercise placement
}

// The engine keeps the picture's cell sums modulo 2^16. On pictures with
// more foreground than that, every window count taken from the sums must
// still be exact: white areas with a few holes, and a black band below
// them (where the sums have wrapped) with glyphs stamped on it.
TEST(RecognitionReferenceTest, DensePicturesPastSixteenBitCellSums) {
    std::mt19937 random(1606);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    int recognised = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<testing::Rows> drawn = {testing::Rows(8, std::string(8, '#'))};
        for (int k = 0; k < 4; ++k) drawn.push_back(RandomRows(random, uniform(4, 9), 7, 50));
        drawn.push_back(RandomRows(random, 66, 5, 40));
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < drawn.size(); ++k)
            lines.push_back(
                testing::LongLine(drawn[k], std::string(1, static_cast<char>('a' + k))));
        const std::string dictionary = testing::Lines(lines);

        const int w = uniform(330, 420);
        const int h = uniform(220, 250);
        const int band = 30;
        CaptureBuffer picture = testing::BlackPicture(w, h);
        for (int y = 0; y < h - band; ++y) {
            for (int x = 0; x < w; ++x) {
                if (uniform(0, 99) >= 2) testing::SetPixel(picture, x, y, 255, 255, 255);
            }
        }
        for (int k = 0; k < 40; ++k) {
            const testing::Rows& rows = drawn[uniform(0, static_cast<int>(drawn.size()) - 1)];
            const int x = uniform(0, w - static_cast<int>(rows[0].size()));
            const int y = uniform(h - band, h - static_cast<int>(rows.size()));
            testing::Paint(picture, x, y, rows);
        }
        CaptureBuffer counted = picture;
        const ForegroundMask mask = Binarize(counted, "#128", 0);
        ASSERT_GT(std::count(mask.begin(), mask.end(), 1), 65535);

        for (const float similarity : {0.0f, 0.95f, 0.8f}) {
            const Readings r = ReadBoth(dictionary, picture, similarity);
            ASSERT_EQ(r.text, r.expectedText) << "round " << round << " similarity " << similarity;
            ASSERT_EQ(r.glyphs, r.expected) << "round " << round << " similarity " << similarity;
            recognised += !r.expectedText.empty();
        }
    }
    EXPECT_EQ(recognised, 12);
}

}  // namespace
}  // namespace kelvane::engine
