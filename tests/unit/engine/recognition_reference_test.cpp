// The recognition core against a plain, unoptimised reading of the scan on
// random dictionaries and pictures: every shortcut of the engine (skipped
// rows and empty windows, word-wise rows, row order, the set-cell bounds
// and sifts) must leave the text and the glyph records unchanged, for
// plain dictionaries and for those marked for the tolerant comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The tolerant reading of a marked dictionary, cell by cell: every
// position's passes with their fits, settled one or two columns to the
// right while that fits better, placed once every size has been tried
// unless a later pass at the same place fits better.
struct TolerantReference {
    const GlyphList& entries;
    const ForegroundMask& mask;
    int w;
    int h;
    double s;

    struct Fit {
        int entry = -1;
        int x = 0;
        int y = 0;
        int mismatches = 0;
        int plain = 0;
        int cells = 1;
    };

    static int Nearest(double v) { return static_cast<int>(std::floor(v + 0.5)); }

    int Mask(int x, int y) const { return x >= 0 && x < w ? mask[y * w + x] : 0; }
    static int Cell(const GlyphEntry& e, int r, int c) {
        return c >= 0 && c < e.bitmapWidth ? e.bitmap[r * e.bitmapWidth + c] : 0;
    }

    // A differing cell counts when the other side has no set cell within a
    // column, or when it lies inside a run of its own side.
    int Tolerant(const GlyphEntry& e, int x, int y) const {
        int bad = 0;
        for (int r = 0; r < e.bitmapHeight; ++r) {
            for (int c = 0; c < e.bitmapWidth; ++c) {
                const int left = x + e.leftPad + c;
                auto t = [&](int d) { return Cell(e, r, c + d); };
                auto m = [&](int d) { return Mask(left + d, y + r); };
                if (t(0) && !m(0) && (!(m(-1) || m(1)) || (t(-1) && t(1)))) ++bad;
                if (!t(0) && m(0) && ((m(-1) && m(1)) || !(t(-1) || t(1)))) ++bad;
            }
        }
        return bad;
    }

    int Plain(const GlyphEntry& e, int x, int y) const {
        int bad = 0;
        for (int r = 0; r < e.bitmapHeight; ++r) {
            for (int c = 0; c < e.bitmapWidth; ++c)
                bad += Cell(e, r, c) != Mask(x + e.leftPad + c, y + r);
        }
        return bad;
    }

    static bool Better(const Fit& a, const Fit& b) {
        const long long left = 1LL * a.mismatches * b.cells;
        const long long right = 1LL * b.mismatches * a.cells;
        if (left != right) return left < right;
        return 1LL * a.plain * b.cells < 1LL * b.plain * a.cells;
    }

    // The best passing entry of group g with its window at (x, y).
    Fit Best(const GlyphGroup& g, int x, int y) const {
        Fit best;
        if (x < 0 || x + g.width > w) return best;
        int v = 0;
        for (int r = y; r < y + g.height; ++r) {
            for (int c = x; c < x + g.width; ++c) v += mask[r * w + c];
        }
        for (int i = g.first; i < g.last; ++i) {
            const GlyphEntry& e = entries[i];
            const int spread = Nearest((1 - s) * e.pixelCount * 0.5) + e.horizontalRuns;
            if (v < std::max(e.pixelCount - spread, 1) ||
                v > std::min(e.pixelCount + spread, e.outerWidth * e.outerHeight)) {
                continue;
            }
            const int plain = Plain(e, x, y);
            const int mismatches = e.bitmapWidth > kSubPixelMaxWidth ? plain : Tolerant(e, x, y);
            if (mismatches > Nearest((1 - s) * e.bitmapWidth * e.bitmapHeight * 0.5) ||
                mismatches >= e.bitmapWidth * e.bitmapHeight) {
                continue;
            }
            const Fit mine{i, x, y, mismatches, plain, std::max(e.pixelCount, 1)};
            if (best.entry < 0 || Better(mine, best)) best = mine;
        }
        return best;
    }

    std::array<int, 4> Ink(const Fit& f) const {
        const GlyphEntry& e = entries[f.entry];
        const int left = f.x + e.leftPad + e.inkBox[0];
        const int top = f.y + e.inkBox[1];
        return {left, top, left + e.inkBox[2], top + e.inkBox[3]};
    }

    bool OnePlace(const Fit& a, const Fit& b) const {
        const auto p = Ink(a);
        const auto q = Ink(b);
        const int width = std::min(p[2], q[2]) - std::max(p[0], q[0]);
        const int height = std::min(p[3], q[3]) - std::max(p[1], q[1]);
        if (width <= 0 || height <= 0) return false;
        return 2 * width * height >=
               std::max((p[2] - p[0]) * (p[3] - p[1]), (q[2] - q[0]) * (q[3] - q[1]));
    }

    std::string Run(std::string_view separator, std::vector<GlyphRecord>& out) {
        std::vector<Fit> passes;
        for (const GlyphGroup& g : FindGroups(entries)) {
            for (int y = 0; y + g.height <= h; ++y) {
                int x = 0;
                while (x <= w - g.width) {
                    const Fit found = Best(g, x, y);
                    if (found.entry < 0) {
                        ++x;
                        continue;
                    }
                    Fit settled = found;
                    for (int step = 1; step <= 2; ++step) {
                        const Fit next = Best(g, found.x + step, y);
                        if (next.entry < 0 || !Better(next, settled)) break;
                        settled = next;
                    }
                    passes.push_back(settled);
                    x = settled.x + g.width;
                }
            }
        }
        Reference placed{entries, mask, w, h, {}, {}, 0};
        placed.claim.assign(w * h, 0);
        placed.glyphMap.assign(w * h, 0);
        for (std::size_t i = 0; i < passes.size(); ++i) {
            const Fit& pass = passes[i];
            const GlyphEntry& e = entries[pass.entry];
            bool claimed = false;
            for (int r = pass.y; r < pass.y + e.outerHeight; ++r) {
                for (int c = pass.x; c < pass.x + e.outerWidth; ++c)
                    claimed |= placed.claim[r * w + c] != 0;
            }
            if (claimed) continue;
            bool beaten = false;
            for (std::size_t j = i + 1; j < passes.size(); ++j)
                beaten |= OnePlace(pass, passes[j]) && Better(passes[j], pass);
            if (!beaten) placed.Place(e, pass.entry, pass.x, pass.y);
        }
        return placed.Assemble(separator, out);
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
    double s = similarity;
    if (s <= 1e-7 || s - 1.0 > 1e-7) s = 1.0;
    if (HasSubPixelMark(dictionary) && s - 0.95 <= 1e-7) {
        TolerantReference reference{entries, mask, picture.width, picture.height, s};
        readings.expectedText = reference.Run("|", readings.expected);
        return readings;
    }
    Reference reference{entries, mask, picture.width, picture.height, {}, {}, 0};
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

// Paints `rows` at a random place of the picture, when they fit there whole.
void PaintSomewhere(CaptureBuffer& picture, const testing::Rows& rows, std::mt19937& random) {
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int w = picture.width;
    const int h = picture.height;
    const int x = uniform(0, std::max(0, w - static_cast<int>(rows[0].size())));
    const int y = uniform(0, std::max(0, h - static_cast<int>(rows.size())));
    if (x + static_cast<int>(rows[0].size()) <= w && y + static_cast<int>(rows.size()) <= h) {
        testing::Paint(picture, x, y, rows);
    }
}

// Inverts `count` pixels of the picture at random: noise.
void InvertPixels(CaptureBuffer& picture, int count, std::mt19937& random) {
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int k = 0; k < count; ++k) {
        std::uint8_t* p =
            picture.Pixel(uniform(0, picture.width - 1), uniform(0, picture.height - 1));
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 - p[0]);
    }
}

TEST(RecognitionReferenceTest, RandomDictionariesAndPictures) {
    std::mt19937 random(20240601);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const float similarities[] = {0.0f, 0.95f, 0.9f, 0.7f, 0.4f};
    int recognised = 0;
    for (int round = 0; round < 300; ++round) {
        // Entries of a few outer sizes, one of them wider than a word; some
        // sizes hold more entries than the sift takes at once.
        std::vector<std::string> lines;
        std::vector<testing::Rows> drawn;
        const int sizes = uniform(1, 3);
        for (int size = 0; size < sizes; ++size) {
            const int outerWidth = uniform(0, 9) == 0 ? uniform(65, 70) : uniform(2, 12);
            const int outerHeight = uniform(2, 7);
            const int count = uniform(0, 4) == 0 ? uniform(17, 40) : uniform(1, 5);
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
        for (int k = 0; k < stamps; ++k)
            PaintSomewhere(picture, drawn[uniform(0, static_cast<int>(drawn.size()) - 1)], random);
        InvertPixels(picture, uniform(0, 3) * w * h / 100, random);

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

// Marked dictionaries: groups of many entries placed in various ways in
// their windows (some wider than the tolerant rows hold), read at several
// similarities on pictures where the entries' runs have moved by a column.
TEST(RecognitionReferenceTest, TolerantReadingOfRandomMarkedDictionaries) {
    std::mt19937 random(20261218);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    int recognised = 0;
    for (int round = 0; round < 70; ++round) {
        std::vector<std::string> lines = {std::string(kSubPixelMark)};
        std::vector<testing::Rows> drawn;
        const int sizes = uniform(1, 3);
        for (int size = 0; size < sizes; ++size) {
            const int outerWidth = uniform(0, 9) == 0 ? uniform(63, 66) : uniform(3, 12);
            const int outerHeight = uniform(3, 12);
            const int count = uniform(0, 3) == 0 ? uniform(17, 33) : uniform(1, 6);
            for (int k = 0; k < count; ++k) {
                const int leftPad = uniform(0, 2) == 0 ? uniform(0, outerWidth / 3) : 0;
                const int bitmapWidth =
                    uniform(0, 2) == 0 ? uniform(1, outerWidth - leftPad) : outerWidth - leftPad;
                const int bitmapHeight = uniform(0, 2) == 0 ? uniform(1, outerHeight) : outerHeight;
                testing::Rows rows = RandomRows(random, bitmapWidth, bitmapHeight, uniform(30, 70));
                lines.push_back(testing::LongLine(rows,
                                                  std::string(1, static_cast<char>('a' + k % 26)),
                                                  leftPad, outerWidth, outerHeight));
                drawn.push_back(rows);
            }
        }
        const std::string dictionary = testing::Lines(lines);

        // Stamps whose runs' ends have moved by a column here and there.
        const int w = uniform(20, 80);
        const int h = uniform(8, 24);
        CaptureBuffer picture = testing::BlackPicture(w, h);
        const int stamps = uniform(1, 20);
        for (int k = 0; k < stamps; ++k) {
            testing::Rows rows = drawn[uniform(0, static_cast<int>(drawn.size()) - 1)];
            for (std::string& row : rows) {
                for (std::size_t c = 0; c + 1 < row.size(); ++c) {
                    if (row[c] != row[c + 1] && uniform(0, 3) == 0) {
                        std::swap(row[c], row[c + 1]);
                        ++c;
                    }
                }
            }
            PaintSomewhere(picture, rows, random);
        }
        InvertPixels(picture, uniform(0, 2) * w * h / 100, random);

        for (const float similarity : {0.95f, 0.9f, 0.8f, 0.6f}) {
            const Readings r = ReadBoth(dictionary, picture, similarity);
            ASSERT_EQ(r.text, r.expectedText)
                << "round " << round << " similarity " << similarity << "\n"
                << dictionary;
            ASSERT_EQ(r.glyphs, r.expected) << "round " << round << " similarity " << similarity;
            recognised += !r.expectedText.empty();
        }
    }
    EXPECT_GT(recognised, 150);  // the rounds do exercise placement
}

}  // namespace
}  // namespace kelvane::engine
