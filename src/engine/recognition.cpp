#include "engine/recognition.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/processor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvane::engine {
namespace {

constexpr double kSimilarityEpsilon = 1e-7;
constexpr double kExactAbove = 0.95;

// Where a comparison stopped on a cell already taken by a placed glyph.
struct ClaimedCell {
    int column = 0;
    int value = 0;
};

struct PositionResult {
    int chosen = -1;  // entry index, or -1
    bool claimed = false;
    ClaimedCell cell;
};

struct Tolerance {
    int countLow = 0;
    int countHigh = 0;
    int mismatchAllowance = 0;
};

struct Placement {
    int y = 0;
    int x = 0;
    int entry = 0;
};

// For one group: the candidates of each window count V, in the group's
// order: items[offsets[V] .. offsets[V + 1]).
struct CandidateTable {
    std::vector<std::int32_t> offsets;
    std::vector<std::int32_t> items;
    int low = 0;             // the lowest count with candidates
    int high = -1;           // and the highest; none when low > high
    bool stripSift = false;  // some entry of the group has a strip limit
};

// An entry's column strips placed in its window (edges from the window's
// left column) and the most their bound may reach for it to pass: the
// candidates of a window are sifted by these before any row is compared.
// A limit of kNoStripLimit passes every window (entries the bound does not
// hold for).
struct StripKey {
    std::array<std::int16_t, 5> edge{};
    std::array<std::int16_t, 4> cells{};
    int limit = 0;
};
constexpr int kNoStripLimit = INT_MAX;

// Sets low and high from the table's offsets.
void FindCountRange(CandidateTable& table) {
    const int counts = static_cast<int>(table.offsets.size()) - 1;
    table.low = 0;
    while (table.low < counts && table.offsets[table.low] == table.offsets[table.low + 1])
        ++table.low;
    table.high = counts - 1;
    while (table.high >= table.low && table.offsets[table.high] == table.offsets[table.high + 1])
        --table.high;
}

// A passing candidate and how well it fits.
struct Fit {
    int entry = -1;
    int x = 0;
    int y = 0;
    int mismatches = 0;       // tolerant ones for sub-pixel entries
    int plainMismatches = 0;  // cell by cell
    int cells = 1;            // set cells of the entry, at least 1
};

// Whether `a` fits better than `b`: fewer mismatches per set cell of the
// entry (cells padded with empty rows and columns are no better for it),
// tolerant ones first, then cell by cell.
bool FitsBetter(const Fit& a, const Fit& b) {
    const long long left = static_cast<long long>(a.mismatches) * b.cells;
    const long long right = static_cast<long long>(b.mismatches) * a.cells;
    if (left != right) return left < right;
    return static_cast<long long>(a.plainMismatches) * b.cells <
           static_cast<long long>(b.plainMismatches) * a.cells;
}

int Nearest(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

// Set bits of a word, inline: the library's popcount is a call unless the
// build targets a processor with the instruction.
inline int CountBits(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// One row of the mask: its `count` cells packed into bits of zeroed
// `words` (cell c to bit c % 64 of word c / 64), and its row of the
// picture's cell sums: below[x] = above[x] + cells[0..x), modulo 2^16, for
// x in [0, count].
void PackAndSumRow(const std::uint8_t* cells, int count, std::uint64_t* words,
                   const std::uint16_t* above, std::uint16_t* below) {
    below[0] = 0;
    int x = 0;
    std::uint16_t run = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i carry = zero;  // the sum so far, in every lane
    auto load = [](const std::uint16_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    auto store = [](std::uint16_t* at, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
    };
    auto eight = [&](int at) {
        __m128i v =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cells + at)), zero);
        v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi16(v, carry);
        const __m128i last = _mm_shufflehi_epi16(v, 0xFF);
        carry = _mm_unpackhi_epi64(last, last);
        store(below + at + 1, _mm_add_epi16(v, load(above + at + 1)));
    };
    for (; x + 16 <= count; x += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + x));
        const auto empty = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, zero)));
        if (empty == 0xFFFF) {
            // Sixteen empty cells, the most of a picture, add only the sum
            // so far.
            store(below + x + 1, _mm_add_epi16(load(above + x + 1), carry));
            store(below + x + 9, _mm_add_epi16(load(above + x + 9), carry));
            continue;
        }
        words[x / 64] |= static_cast<std::uint64_t>(~empty & 0xFFFFu) << (x % 64);
        eight(x);
        eight(x + 8);
    }
    const int packed = x;
    for (; x + 8 <= count; x += 8) eight(x);
    run = static_cast<std::uint16_t>(_mm_cvtsi128_si32(carry));
#else
    const int packed = 0;
#endif
    for (; x < count; ++x) {
        run = static_cast<std::uint16_t>(run + cells[x]);
        below[x + 1] = static_cast<std::uint16_t>(above[x + 1] + run);
    }
    for (int c = packed; c < count; ++c)
        words[c / 64] |= static_cast<std::uint64_t>(cells[c] != 0) << (c % 64);
}

// The halving search over one group, run once per window count: the
// candidates of each count are the run of entries around the one found.
template <typename InRange, typename GoLater>
void FillTable(const GlyphGroup& group, int maxCount, InRange inRange, GoLater goLater,
               CandidateTable& table) {
    table.offsets.assign(static_cast<std::size_t>(maxCount) + 2, 0);
    table.items.clear();
    for (int v = 0; v <= maxCount; ++v) {
        table.offsets[v] = static_cast<std::int32_t>(table.items.size());
        int low = group.first;
        int high = group.last - 1;
        int found = -1;
        while (low <= high) {
            const int middle = low + (high - low) / 2;
            if (inRange(middle, v)) {
                found = middle;
                break;
            }
            if (goLater(middle, v)) {
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        if (found < 0) continue;
        while (found > group.first && inRange(found - 1, v)) --found;
        for (int end = found; end < group.last && inRange(end, v); ++end)
            table.items.push_back(end);
    }
    table.offsets[maxCount + 1] = static_cast<std::int32_t>(table.items.size());
}

// Every entry of the group under each count of its own range: the ranges
// of tolerant entries need not fall with the set-pixel count, so no run
// would hold them all.
template <typename Range>
void SpreadTable(const GlyphGroup& group, int maxCount, Range range, CandidateTable& table) {
    std::vector<std::int32_t> counts(static_cast<std::size_t>(maxCount) + 2, 0);
    for (int i = group.first; i < group.last; ++i) {
        const auto [low, high] = range(i);
        for (int v = std::max(low, 0); v <= std::min(high, maxCount); ++v) ++counts[v + 1];
    }
    table.offsets.assign(counts.size(), 0);
    for (std::size_t v = 1; v < counts.size(); ++v)
        table.offsets[v] = table.offsets[v - 1] + counts[v];
    table.items.assign(static_cast<std::size_t>(table.offsets.back()), 0);
    std::vector<std::int32_t> next(table.offsets.begin(), table.offsets.end() - 1);
    for (int i = group.first; i < group.last; ++i) {
        const auto [low, high] = range(i);
        for (int v = std::max(low, 0); v <= std::min(high, maxCount); ++v)
            table.items[next[v]++] = i;
    }
}

// The bounds of a group's sub-pixel entries, for sifting the candidates of
// a window all at once. Entries placed alike in the window (the same left
// pad and bitmap size) form a class; a class holds, kSiftLanes entries to
// a block and a byte each, the fewest and most cells of each row of its
// entries, the core and hull cells of each column, and their allowances.
// A lane passes when the window's cells lie outside its rows' ranges, and
// outside its columns', by no more than its allowance: the bounds
// Scanner::TolerantBoundAbove tests, for a block of entries at once. Sums
// stop at 255, so entries allowed that much or more are not sifted: they
// pass, as do the entries the bounds do not hold for.
constexpr int kSiftLanes = 16;
// Each byte value in every lane of a block, read where a window's count is
// compared with a block of entries.
constexpr auto kEveryLane = [] {
    std::array<std::array<std::uint8_t, kSiftLanes>, 256> table{};
    for (int value = 0; value < 256; ++value) table[value].fill(static_cast<std::uint8_t>(value));
    return table;
}();
// A plain class's columns are also summed in this many strips of about
// equal width, the sift's first and cheapest test: a strip's cells lie
// outside the sum of its columns' ranges by no more than the columns do.
// (The ranges of sub-pixel entries are too loose for strips to pay.)
constexpr int kSiftStrips = 4;
struct SiftClass {
    int leftPad = 0;
    int width = 0;
    int height = 0;
    int strips = 0;  // 0 or kSiftStrips
    // [block][pair: low lanes, high lanes], the pairs being the strips,
    // then the columns (core and hull cells), then the rows (fewest and
    // most cells).
    std::vector<std::uint8_t> ranges;
    std::vector<std::uint8_t> allowance;  // [block][lane]
    std::vector<std::int32_t> entries;    // [block][lane], -1 for none
    // The blocks with a lane whose count range holds the window count v, in
    // order: blockItems[blockOffsets[v - firstCount] .. blockOffsets[v -
    // firstCount + 1]), for v from firstCount on (none past the offsets).
    int firstCount = 0;
    std::vector<std::int32_t> blockOffsets;
    std::vector<std::int32_t> blockItems;
    std::size_t BlockSize() const {
        return static_cast<std::size_t>(strips + width + height) * 2 * kSiftLanes;
    }
    // Strip k covers the columns [stripEdges[k], stripEdges[k + 1]).
    std::array<int, kSiftStrips + 1> stripEdges{};
};
struct BoundSift {
    bool usable = false;
    // Of plain entries, in one class spanning the window: the candidates
    // are the table's run at the window's count.
    bool plain = false;
    // Whether the candidates kept must be put back in entry order.
    bool unordered = false;
    std::vector<SiftClass> classes;
    std::vector<std::int32_t> unsifted;  // entries that always pass, in order
    std::vector<std::uint8_t> sifted;    // by entry from the group's first: 1 when in a class
};

// The two rows a tolerant comparison of a sub-pixel entry reads first (the
// first of its rowOrder), with what they are read with, in one cache line:
// most candidates fail there. Width 0 for entries compared otherwise.
struct TolerantHead {
    std::uint64_t margin[2] = {};  // GlyphEntry::marginRows, coreRows and hullRows
    std::uint64_t core[2] = {};
    std::uint64_t hull[2] = {};
    std::int16_t row[2] = {};  // the same row twice for a bitmap one row high
    std::int16_t leftPad = 0;
    std::int16_t width = 0;  // the bitmap's
    std::int16_t limit = 0;  // the mismatch allowance
};

// What a read needs of a dictionary at one similarity, beyond its entries:
// made on the first read and kept for the next ones on the same thread
// (RecognizePicture), so that a read allocates and sorts nothing of the
// dictionary again. Tables and sifts are filled as groups need them.
struct Preparation {
    std::weak_ptr<const GlyphList> source;  // the slot's entries it was made for
    double similarity = 0;
    bool exact = false;
    GlyphList copy;                      // CheckedEntries' copy, when one was needed
    const GlyphList* entries = nullptr;  // the source's entries or the copy
    bool tolerant = false;               // some entry is a sub-pixel one
    std::vector<GlyphGroup> groups;
    std::vector<Tolerance> tolerances;
    std::vector<StripKey> stripKeys;     // by entry, with the tolerances
    std::vector<TolerantHead> heads;     // by entry, when some are sub-pixel
    std::vector<CandidateTable> tables;  // Scanner::Table(), by group
    std::vector<BoundSift> sifts;        // Scanner::SiftOf(), by group
    std::vector<bool> siftMade;
    std::uint64_t lastUse = 0;
};

// The memory of a read's bit planes, claims and cell sums, kept for the next
// read on the same thread (RecognizePicture): reads of one place do not
// allocate it again or touch fresh pages.
struct ScanMemory {
    std::vector<std::uint64_t> maskBits;
    std::vector<std::uint64_t> claimBits;
    std::vector<std::uint8_t> claims;
    std::vector<std::uint16_t> integral;
};

class Scanner {
  public:
    Scanner(Preparation& prepared, const ForegroundMask& mask, int w, int h, ScanMemory& memory)
        : entries_(*prepared.entries),
          mask_(mask),
          w_(w),
          h_(h),
          exact_(prepared.exact),
          tolerant_(prepared.tolerant),
          groups_(prepared.groups),
          tables_(prepared.tables),
          sifts_(prepared.sifts),
          siftMade_(prepared.siftMade),
          tolerances_(prepared.tolerances),
          heads_(prepared.heads),
          stripKeys_(prepared.stripKeys),
          maskBits_(memory.maskBits),
          claim_(memory.claims),
          unclaimedRow_(static_cast<std::size_t>(w), 0),
          claimBits_(memory.claimBits),
          claimedFrom_(h, w),
          claimedTo_(h, -1),
          rowPrefix_(h + 1),
          integral_(memory.integral) {
        rowWords_ = static_cast<std::size_t>(w) / 64 + 2;
        maskBits_.assign(rowWords_ * h, 0);
        claimBits_.assign(rowWords_ * h, 0);
        // Cells of the rectangle from (0, 0) to (x, y) exclusive, kept modulo
        // 2^16: every count taken from it is of a window of at most 32767
        // cells, so differences of its values are exact.
        const std::size_t stride = static_cast<std::size_t>(w) + 1;
        // A row's claims are cleared when it gets its first (Place), and
        // every cell sum is written below.
        claim_.resize(static_cast<std::size_t>(w) * h);
        integral_.resize(stride * (h + 1) + kColumnPadding);
        std::fill(integral_.data(), integral_.data() + stride, std::uint16_t{0});
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * w;
            std::uint64_t* bits = maskBits_.data() + rowWords_ * y;
            PackAndSumRow(row, w, bits, integral_.data() + stride * y,
                          integral_.data() + stride * (y + 1));
            int count = 0;
            for (std::size_t k = 0; k < rowWords_; ++k) count += CountBits(bits[k]);
            rowPrefix_[y + 1] = rowPrefix_[y] + count;
        }
    }

    // Fills what the preparation holds for every read: its groups, and the
    // tolerances of a fuzzy read.
    static void Prepare(Preparation& prepared) {
        const GlyphList& entries = *prepared.entries;
        prepared.groups = FindGroups(entries);
        prepared.tables.assign(prepared.groups.size(), {});
        prepared.sifts.assign(prepared.groups.size(), {});
        prepared.siftMade.assign(prepared.groups.size(), false);
        prepared.tolerant =
            !prepared.exact && std::any_of(entries.begin(), entries.end(),
                                           [](const GlyphEntry& e) { return e.subPixel; });
        if (!prepared.exact) {
            ComputeTolerances(entries, prepared.similarity, prepared.tolerances);
        }
        prepared.heads.assign(prepared.tolerant ? entries.size() : 0, {});
        for (std::size_t i = 0; i < prepared.heads.size(); ++i) {
            const GlyphEntry& e = entries[i];
            if (!e.subPixel || e.marginRows.empty() || e.bitmapHeight == 0) continue;
            TolerantHead& head = prepared.heads[i];
            for (int k = 0; k < 2; ++k) {
                const std::uint16_t r = e.rowOrder[std::min(k, e.bitmapHeight - 1)];
                head.margin[k] = e.marginRows[r];
                head.core[k] = e.coreRows[r];
                head.hull[k] = e.hullRows[r];
                head.row[k] = static_cast<std::int16_t>(r);
            }
            head.leftPad = static_cast<std::int16_t>(e.leftPad);
            head.width = static_cast<std::int16_t>(e.bitmapWidth);
            head.limit = static_cast<std::int16_t>(
                std::min(prepared.tolerances[i].mismatchAllowance, 32767));
        }
        prepared.stripKeys.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const GlyphEntry& e = entries[i];
            StripKey& key = prepared.stripKeys[i];
            // The bound holds when the bitmap spans the window's rows; sub-pixel
            // entries are compared with a tolerance it does not know. Exact
            // reads sift nothing.
            key.limit = prepared.exact || e.subPixel || e.bitmapHeight != e.outerHeight
                            ? kNoStripLimit
                            : prepared.tolerances[i].mismatchAllowance;
            for (int k = 0; k <= 4; ++k)
                key.edge[k] = static_cast<std::int16_t>(e.leftPad + e.stripEdge[k]);
            for (int k = 0; k < 4; ++k) key.cells[k] = static_cast<std::int16_t>(e.stripCells[k]);
        }
    }

    void Run() {
        for (std::size_t g = 0; g < groups_.size(); ++g) ScanGroup(static_cast<int>(g));
        if (tolerant_) PlacePasses();
    }

    std::vector<Placement>& placements() { return placements_; }

  private:
    static void ComputeTolerances(const GlyphList& entries, double s,
                                  std::vector<Tolerance>& tolerances) {
        tolerances.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const GlyphEntry& e = entries[i];
            Tolerance& t = tolerances[i];
            t.mismatchAllowance = Nearest((1.0 - s) * e.bitmapWidth * e.bitmapHeight * 0.5);
            int spread = Nearest((1.0 - s) * e.pixelCount * 0.5);
            // Each run of a row may gain or lose a cell at its ends between
            // the shapes of one character: a stroke two cells wide at one
            // phase is one cell wide at another.
            if (e.subPixel) spread += e.horizontalRuns;
            t.countLow = std::max(e.pixelCount - spread, 1);
            t.countHigh = std::min(e.pixelCount + spread, e.outerWidth * e.outerHeight);
        }
    }

    const CandidateTable& Table(int g) {
        CandidateTable& table = tables_[g];
        if (!table.offsets.empty()) return table;
        const GlyphGroup& group = groups_[g];
        const int maxCount = group.width * group.height;
        if (exact_) {
            FillTable(
                group, maxCount, [&](int i, int v) { return entries_[i].pixelCount == v; },
                [&](int i, int v) { return v < entries_[i].pixelCount; }, table);
        } else if (std::any_of(entries_.begin() + group.first, entries_.begin() + group.last,
                               [](const GlyphEntry& e) { return e.subPixel; })) {
            SpreadTable(
                group, maxCount,
                [&](int i) {
                    return std::pair{tolerances_[i].countLow, tolerances_[i].countHigh};
                },
                table);
        } else {
            FillTable(
                group, maxCount,
                [&](int i, int v) {
                    return tolerances_[i].countLow <= v && v <= tolerances_[i].countHigh;
                },
                [&](int i, int v) { return v < tolerances_[i].countHigh; }, table);
        }
        FindCountRange(table);
        table.stripSift =
            std::any_of(stripKeys_.begin() + group.first, stripKeys_.begin() + group.last,
                        [](const StripKey& key) { return key.limit != kNoStripLimit; });
        return table;
    }

    // Copies to `out` the candidates [first, last) whose strip bound at the
    // loaded window does not exceed their limit, in order; returns how many.
    // Those left out would fail their comparison.
    int SiftByStrips(const std::int32_t* first, const std::int32_t* last, std::int32_t* out) const {
        const std::uint16_t* columns = WindowColumns();
        int kept = 0;
        for (const std::int32_t* candidate = first; candidate != last; ++candidate) {
            out[kept] = *candidate;
            kept += StripBound(columns, *candidate) <=
                            stripKeys_[static_cast<std::size_t>(*candidate)].limit
                        ? 1
                        : 0;
        }
        return kept;
    }

    void ScanGroup(int g) {
        const GlyphGroup& group = groups_[g];
        const int W = group.width;
        const int H = group.height;
        if (w_ < W || h_ < H) return;
        const CandidateTable& table = Table(g);
        const BoundSift& sift = SiftOf(g);
        const bool zeroHasCandidates = table.offsets[0] != table.offsets[1];
        const std::size_t stride = static_cast<std::size_t>(w_) + 1;
        for (int y = 0; y + H <= h_; ++y) {
            if (!zeroHasCandidates && rowPrefix_[y + H] == rowPrefix_[y]) continue;
            bandTop_ = integral_.data() + stride * y;
            bandBottom_ = integral_.data() + stride * (y + H);
            ScanRow(g, table, sift.usable ? &sift : nullptr, y);
        }
    }

    // Foreground cells of columns [from, to) over the band's rows.
    int BandCount(int from, int to) const {
        return static_cast<std::uint16_t>(bandBottom_[to] - bandTop_[to] - bandBottom_[from] +
                                          bandTop_[from]);
    }

    // Foreground cells of the window W x H at (x, y).
    int WindowCount(int x, int y, int W, int H) const {
        const std::size_t stride = static_cast<std::size_t>(w_) + 1;
        const std::uint16_t* top = integral_.data() + stride * y;
        const std::uint16_t* bottom = integral_.data() + stride * (y + H);
        return static_cast<std::uint16_t>(bottom[x + W] - top[x + W] - bottom[x] + top[x]);
    }

    // Marks in positions_ the columns x in [0, w - W] where the band's
    // window of width W holds between low and high foreground cells: the
    // only places where the table can have candidates. The windows are
    // taken 64 at a time, one word of positions_; a word whose windows
    // together cover fewer than `low` cells is passed over unread.
    void MarkWindowsInRange(int W, int low, int high) {
        positions_.assign(rowWords_, 0);
        const int last = w_ - W;
        if (low > high || last < 0) return;
#if defined(__SSE2__)
        const __m128i base = _mm_set1_epi16(static_cast<short>(low));
        const __m128i span = _mm_set1_epi16(static_cast<short>(high - low));
        const __m128i zero = _mm_setzero_si128();
        auto load = [](const std::uint16_t* at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        };
        // Eight windows from column `at` on: 0xFFFF where the count lies in
        // range, by the band's cells of columns [0, at) and [0, at + W).
        auto inRange = [&](int at) {
            const __m128i right =
                _mm_sub_epi16(load(bandBottom_ + at + W), load(bandTop_ + at + W));
            const __m128i left = _mm_sub_epi16(load(bandBottom_ + at), load(bandTop_ + at));
            const __m128i above = _mm_sub_epi16(_mm_sub_epi16(right, left), base);
            return _mm_cmpeq_epi16(_mm_subs_epu16(above, span), zero);
        };
#endif
        for (int from = 0; from <= last; from += 64) {
            const int to = std::min(from + 64, last + 1);
            if (BandCount(from, to - 1 + W) < low) continue;
            std::uint64_t& word = positions_[static_cast<std::size_t>(from) / 64];
            int x = from;
#if defined(__SSE2__)
            for (; x + 16 <= to; x += 16) {
                const auto bits = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_packs_epi16(inRange(x), inRange(x + 8))));
                word |= static_cast<std::uint64_t>(bits) << (x - from);
            }
#endif
            for (; x < to; ++x) {
                const int v = BandCount(x, x + W);
                if (low <= v && v <= high) word |= std::uint64_t{1} << (x - from);
            }
        }
    }

    // The first marked column at or after `x`, or w.
    int NextPosition(int x) const {
        if (x >= w_) return w_;
        std::size_t word = static_cast<std::size_t>(x) / 64;
        std::uint64_t bits = positions_[word] & (~std::uint64_t{0} << (x % 64));
        while (bits == 0) {
            if (++word >= rowWords_) return w_;
            bits = positions_[word];
        }
        return std::min(static_cast<int>(word * 64) + std::countr_zero(bits), w_);
    }

    // The windows of group g in row y; `sift` is the group's bound sift,
    // if it has one.
    void ScanRow(int g, const CandidateTable& table, const BoundSift* sift, int y) {
        const GlyphGroup& group = groups_[g];
        const int W = group.width;
        // Columns whose count has no candidate are passed over: nothing is
        // placed there, and no claim is read.
        MarkWindowsInRange(W, table.low, table.high);
        int x = NextPosition(0);
        auto advance = [&](int to) { x = NextPosition(to); };
        while (x <= w_ - W) {
            if (const std::uint8_t claim = *ClaimAt(x, y); claim != 0) {
                advance(x + claim);
                continue;
            }
            const int v = BandCount(x, x + W);
            const std::int32_t* first = table.items.data() + table.offsets[v];
            const std::int32_t* last = table.items.data() + table.offsets[v + 1];
            if (first == last) {
                advance(x + 1);
                continue;
            }
            const bool claimFree = !MayBeClaimed(x, W, y, group.height);
            // The window's rows are read when a candidate first needs them.
            windowUsable_ = claimFree && W <= 64;
            windowLoaded_ = false;
            columnsLoaded_ = false;
            countsLoaded_ = false;
            rowCountsLoaded_ = false;
            for (RowPart& part : rowParts_) part.leftPad = -1;
            windowX_ = x;
            windowY_ = y;
            windowWidth_ = W;
            windowRows_ = group.height;
            sift_ = nullptr;
            if (sift != nullptr && claimFree) {
                const int kept = SiftByBounds(*sift, v, first, last);
                if (kept == 0) {
                    advance(x + 1);
                    continue;
                }
                first = sifted_.data();
                last = DropFailingHeads(sifted_.data(), sifted_.data() + kept, x, y);
                if (first == last) {
                    advance(x + 1);
                    continue;
                }
                sift_ = sift;
                siftFirst_ = group.first;
            }
            // A plain group's bound sift is at least as strict as the strips.
            const bool stripsLeft =
                table.stripSift && (sift_ == nullptr || !sift->plain || !sift->unsifted.empty());
            if (claimFree && windowUsable_ && !exact_ && stripsLeft) {
                sifted_.resize(static_cast<std::size_t>(last - first));
                const int kept = SiftByStrips(first, last, sifted_.data());
                if (kept == 0) {
                    advance(x + 1);
                    continue;
                }
                first = sifted_.data();
                last = first + kept;
            }
            Fit fit;
            const PositionResult result = exact_ ? MatchExact(first, last, x, y, claimFree)
                                                 : MatchFuzzy(first, last, x, y, claimFree, fit);
            if (tolerant_) {
                // Passes are placed once every size has been tried; a pass
                // may stand a column early.
                if (result.chosen < 0) {
                    advance(x + 1);
                    continue;
                }
                if (!entries_[result.chosen].subPixel) fit = PlainFit(result.chosen, x, y);
                const Fit settled = Settle(g, fit);
                passes_.push_back(settled);
                advance(settled.x + W);
                continue;
            }
            if (result.chosen >= 0) Place(result.chosen, x, y);
            if (result.claimed) {
                advance(result.cell.column + result.cell.value);
            } else if (result.chosen >= 0) {
                advance(x + W);
            } else {
                advance(x + 1);
            }
        }
    }

    // Whether any cell of columns [left, left + width) in rows [y, y + rows)
    // is claimed; false lets a comparison skip the claim checks.
    bool MayBeClaimed(int left, int width, int y, int rows) const {
        if (y > lastClaimedRow_ || y + rows <= firstClaimedRow_) return false;
        for (int r = y; r < y + rows; ++r) {
            if (claimedFrom_[r] >= left + width || claimedTo_[r] < left) continue;
            for (int from = left; from < left + width; from += 64) {
                const int count = std::min(64, left + width - from);
                const std::uint64_t keep =
                    count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
                if ((Bits(claimBits_, from, r) & keep) != 0) return true;
            }
        }
        return false;
    }

    // 64 cells of row y of a bit plane from column x on, column x in bit 0.
    std::uint64_t Bits(const std::vector<std::uint64_t>& plane, int x, int y) const {
        const std::uint64_t* row = plane.data() + rowWords_ * y + x / 64;
        const int shift = x % 64;
        return shift == 0 ? row[0] : (row[0] >> shift) | (row[1] << (64 - shift));
    }

    // 64 mask cells of row y from column x on, column x in bit 0.
    std::uint64_t MaskBits(int x, int y) const {
        return Bits(maskBits_, x, y);
    }

    // 64 mask cells of row y from column x - 1 on, column x - 1 in bit 0
    // (empty left of the picture).
    std::uint64_t MarginBits(int x, int y) const {
        return x > 0 ? MaskBits(x - 1, y) : MaskBits(0, y) << 1;
    }

    // The band's foreground cells in columns [x, x + c) for c = 0..W, for the
    // candidates compared at column x.
    const std::uint16_t* WindowColumns() const {
        if (columnsLoaded_) return windowColumns_.data();
        const int x = windowX_;
        const int W = windowWidth_;
        windowColumns_.resize(static_cast<std::size_t>(W) + 1);
        const int base = bandBottom_[x] - bandTop_[x];
        for (int c = 0; c <= W; ++c) {
            windowColumns_[c] =
                static_cast<std::uint16_t>(bandBottom_[x + c] - bandTop_[x + c] - base);
        }
        columnsLoaded_ = true;
        return windowColumns_.data();
    }

    // Whether more than `limit` cells differ between entry i and the band's
    // mask at the loaded window, by the set cells of its column strips,
    // when the bitmap spans the band.
    bool StripBoundAbove(int i, int limit) const {
        return StripBound(WindowColumns(), i) > limit;
    }

    // The cells by which the window's column strips under entry i differ
    // from the entry's, by the window's `columns` (WindowColumns): no more
    // than its mismatches there.
    int StripBound(const std::uint16_t* columns, int i) const {
        const StripKey& key = stripKeys_[static_cast<std::size_t>(i)];
        int bound = 0;
        for (int k = 0; k < 4; ++k)
            bound += std::abs(columns[key.edge[k + 1]] - columns[key.edge[k]] - key.cells[k]);
        return bound;
    }

    // Lower bounds on the tolerant mismatches of entry e with its bitmap at
    // (left, y), each over all the bitmap's cells; true when one exceeds
    // `limit`. By rows: moving the ends of a row's runs by a column changes
    // its count by at most two a run, so a mask row that holds more or fewer
    // cells than that has mismatches. By columns: a column whose mask holds
    // fewer cells than the entry's core there misses core cells, and one
    // that holds more than its hull has cells far from any of the entry's.
    bool TolerantBoundAbove(const GlyphEntry& e, int left, int y, int limit,
                            bool scanWindow) const {
        if (e.bitmapHeight == 0) return false;
        const bool wholeWindow = scanWindow && e.bitmapHeight == windowRows_;
        if (wholeWindow && e.leftPad == 0 && e.bitmapWidth == windowWidth_) {
            if (RangeBound(e.rowLow.data(), e.rowHigh.data(), RowCounts(), e.bitmapHeight) >
                limit) {
                return true;
            }
        } else if (scanWindow && windowWidth_ <= 64 && windowRows_ <= kMaxBoundRows) {
            if (RangeBound(e.rowLow.data(), e.rowHigh.data(),
                           PartRowCounts(e.leftPad, e.bitmapWidth), e.bitmapHeight) > limit) {
                return true;
            }
        } else if (e.bitmapHeight <= kMaxBoundRows) {
            std::uint16_t rows[kMaxBoundRows + kColumnPadding] = {};
            const std::uint64_t keep = (std::uint64_t{1} << e.bitmapWidth) - 1;
            for (int r = 0; r < e.bitmapHeight; ++r) {
                rows[r] = static_cast<std::uint16_t>(CountBits(MaskBits(left, y + r) & keep));
            }
            if (RangeBound(e.rowLow.data(), e.rowHigh.data(), rows, e.bitmapHeight) > limit) {
                return true;
            }
        }
        if (wholeWindow) {
            return RangeBound(e.coreColumns.data(), e.hullColumns.data(),
                              ColumnCounts() + e.leftPad, e.bitmapWidth) > limit;
        }
        // Tolerant entries are at most kSubPixelMaxWidth wide.
        std::uint16_t columns[kSubPixelMaxWidth + kColumnPadding] = {};
        const std::size_t stride = static_cast<std::size_t>(w_) + 1;
        const std::uint16_t* top = integral_.data() + stride * y + left;
        const std::uint16_t* bottom = integral_.data() + stride * (y + e.bitmapHeight) + left;
        for (int c = 0; c < e.bitmapWidth; ++c) {
            columns[c] =
                static_cast<std::uint16_t>(bottom[c + 1] - top[c + 1] - bottom[c] + top[c]);
        }
        return RangeBound(e.coreColumns.data(), e.hullColumns.data(), columns, e.bitmapWidth) >
               limit;
    }

    // Lays the entries of `list` into class c, kSiftLanes to a block, with
    // the range of each column and row that `ranges(entry, low, high)`
    // writes (columns first, then rows). Entries go in the order of their
    // count ranges, so that a window's count meets few blocks; returns
    // whether that is not the order of `list`.
    template <typename Ranges>
    bool FillBlocks(SiftClass& c, std::vector<std::int32_t> list, Ranges ranges) {
        const auto byCounts = [&](std::int32_t a, std::int32_t b) {
            return std::pair{tolerances_[a].countLow, tolerances_[a].countHigh} <
                   std::pair{tolerances_[b].countLow, tolerances_[b].countHigh};
        };
        const bool reordered = !std::is_sorted(list.begin(), list.end(), byCounts);
        std::stable_sort(list.begin(), list.end(), byCounts);
        const std::size_t blocks = (list.size() + kSiftLanes - 1) / kSiftLanes;
        const int pairs = c.strips + c.width + c.height;
        // Lanes no entry fills fail every window.
        c.ranges.assign(blocks * c.BlockSize(), 0);
        c.allowance.assign(blocks * kSiftLanes, 0);
        c.entries.assign(blocks * kSiftLanes, -1);
        std::vector<int> countLow(blocks, INT_MAX);
        std::vector<int> countHigh(blocks, -1);
        for (std::size_t block = 0; block < blocks; ++block) {
            std::uint8_t* at = c.ranges.data() + block * c.BlockSize();
            for (int pair = 0; pair < pairs; ++pair)
                std::memset(at + pair * 2 * kSiftLanes, 255, kSiftLanes);
        }
        std::vector<std::uint8_t> low(static_cast<std::size_t>(pairs));
        std::vector<std::uint8_t> high(static_cast<std::size_t>(pairs));
        for (std::size_t n = 0; n < list.size(); ++n) {
            const int i = list[n];
            const std::size_t block = n / kSiftLanes;
            const std::size_t lane = n % kSiftLanes;
            ranges(entries_[i], low.data() + c.strips, high.data() + c.strips);
            for (int k = 0; k < c.strips; ++k) {
                int stripLow = 0;
                int stripHigh = 0;
                for (int col = c.stripEdges[k]; col < c.stripEdges[k + 1]; ++col) {
                    stripLow += low[c.strips + col];
                    // A column that takes any count leaves the strip unbounded.
                    stripHigh += high[c.strips + col] == 255 ? 255 : high[c.strips + col];
                }
                low[k] = static_cast<std::uint8_t>(std::min(stripLow, 255));
                high[k] = static_cast<std::uint8_t>(std::min(stripHigh, 255));
            }
            std::uint8_t* at = c.ranges.data() + block * c.BlockSize() + lane;
            for (int pair = 0; pair < pairs; ++pair) {
                at[(2 * pair) * kSiftLanes] = low[pair];
                at[(2 * pair + 1) * kSiftLanes] = high[pair];
            }
            c.allowance[block * kSiftLanes + lane] =
                static_cast<std::uint8_t>(tolerances_[i].mismatchAllowance);
            c.entries[block * kSiftLanes + lane] = i;
            countLow[block] = std::min(countLow[block], tolerances_[i].countLow);
            countHigh[block] = std::max(countHigh[block], tolerances_[i].countHigh);
        }
        // Blocks whose lanes take no count (a declared count beyond the
        // outer size) are never listed.
        int lastCount = -1;
        c.firstCount = INT_MAX;
        for (std::size_t block = 0; block < blocks; ++block) {
            if (countLow[block] > countHigh[block]) continue;
            c.firstCount = std::min(c.firstCount, countLow[block]);
            lastCount = std::max(lastCount, countHigh[block]);
        }
        if (lastCount < 0) {
            c.firstCount = 0;
            return reordered;
        }
        c.blockOffsets.assign(static_cast<std::size_t>(lastCount - c.firstCount) + 2, 0);
        for (int v = c.firstCount; v <= lastCount; ++v) {
            c.blockOffsets[v - c.firstCount] = static_cast<std::int32_t>(c.blockItems.size());
            for (std::size_t block = 0; block < blocks; ++block) {
                if (countLow[block] <= v && v <= countHigh[block])
                    c.blockItems.push_back(static_cast<std::int32_t>(block));
            }
        }
        c.blockOffsets.back() = static_cast<std::int32_t>(c.blockItems.size());
        return reordered;
    }

    // The bound sift of a group of plain entries: one class spanning the
    // window. Under a bitmap's columns the window's column holds the
    // entry's cells, and at most the rows the bitmap leaves out more, when
    // the entry matches it (and the same for rows and the columns left out);
    // each cell outside that range is a mismatch. Cells outside the bitmap
    // are not compared, so those columns and rows take any count. Groups
    // wider than a word's margin rows or taller than the sums' rows keep
    // the strip sift alone.
    void MakePlainSift(const GlyphGroup& group, BoundSift& sift) {
        if (group.width > kSubPixelMaxWidth || group.height > kMaxBoundRows) return;
        sift.plain = true;
        sift.sifted.assign(static_cast<std::size_t>(group.last - group.first), 0);
        SiftClass& c = sift.classes.emplace_back();
        c.width = group.width;
        c.height = group.height;
        c.strips = kSiftStrips;
        for (int k = 0; k <= kSiftStrips; ++k) c.stripEdges[k] = k * c.width / kSiftStrips;
        std::vector<std::int32_t> members;
        for (int i = group.first; i < group.last; ++i) {
            if (tolerances_[i].mismatchAllowance >= 255) {
                sift.unsifted.push_back(i);
            } else {
                sift.sifted[static_cast<std::size_t>(i - group.first)] = 1;
                members.push_back(i);
            }
        }
        sift.unordered = !sift.unsifted.empty();
        sift.unordered |=
            FillBlocks(c, members, [&](const GlyphEntry& e, std::uint8_t* low, std::uint8_t* high) {
                const int spareRows = c.height - e.bitmapHeight;
                const int spareColumns = c.width - e.bitmapWidth;
                for (int col = 0; col < c.width + c.height; ++col) {
                    low[col] = 0;
                    high[col] = 255;
                }
                // Each set cell counts for its column and for its row.
                std::uint8_t* columns = low + e.leftPad;
                std::uint8_t* rows = low + c.width;
                for (int r = 0; r < e.bitmapHeight; ++r) {
                    for (int col = 0; col < e.bitmapWidth; ++col) {
                        if (e.bitmap[static_cast<std::size_t>(r) * e.bitmapWidth + col] == 0)
                            continue;
                        ++columns[col];
                        ++rows[r];
                    }
                }
                for (int col = 0; col < e.bitmapWidth; ++col)
                    high[e.leftPad + col] = static_cast<std::uint8_t>(columns[col] + spareRows);
                for (int r = 0; r < e.bitmapHeight; ++r)
                    high[c.width + r] = static_cast<std::uint8_t>(rows[r] + spareColumns);
            });
        sift.usable = true;
    }

    const BoundSift& SiftOf(int g) {
        BoundSift& sift = sifts_[g];
        if (siftMade_[g]) return sift;
        siftMade_[g] = true;
        if (exact_) return sift;
        const GlyphGroup& group = groups_[g];
        if (std::none_of(entries_.begin() + group.first, entries_.begin() + group.last,
                         [](const GlyphEntry& e) { return e.subPixel; })) {
            MakePlainSift(group, sift);
            return sift;
        }
        sift.sifted.assign(static_cast<std::size_t>(group.last - group.first), 0);
        std::vector<std::vector<std::int32_t>> members;
        for (int i = group.first; i < group.last; ++i) {
            const GlyphEntry& e = entries_[i];
            if (!e.subPixel || e.marginRows.empty() || e.bitmapHeight == 0 ||
                e.bitmapHeight > kMaxBoundRows || tolerances_[i].mismatchAllowance >= 255) {
                sift.unsifted.push_back(i);
                continue;
            }
            sift.sifted[static_cast<std::size_t>(i - group.first)] = 1;
            auto alike =
                std::find_if(sift.classes.begin(), sift.classes.end(), [&](const SiftClass& c) {
                    return c.leftPad == e.leftPad && c.width == e.bitmapWidth &&
                           c.height == e.bitmapHeight;
                });
            if (alike == sift.classes.end()) {
                SiftClass& made = sift.classes.emplace_back();
                made.leftPad = e.leftPad;
                made.width = e.bitmapWidth;
                made.height = e.bitmapHeight;
                members.emplace_back();
                alike = sift.classes.end() - 1;
            }
            members[static_cast<std::size_t>(alike - sift.classes.begin())].push_back(i);
        }
        auto cap = [](int value) { return static_cast<std::uint8_t>(std::min(value, 255)); };
        sift.unordered = sift.classes.size() > 1 || !sift.unsifted.empty();
        for (std::size_t k = 0; k < sift.classes.size(); ++k) {
            SiftClass& c = sift.classes[k];
            sift.unordered |= FillBlocks(
                c, members[k], [&](const GlyphEntry& e, std::uint8_t* low, std::uint8_t* high) {
                    for (int col = 0; col < c.width; ++col) {
                        low[col] = cap(e.coreColumns[col]);
                        high[col] = cap(e.hullColumns[col]);
                    }
                    for (int r = 0; r < c.height; ++r) {
                        low[c.width + r] = cap(e.rowLow[r]);
                        high[c.width + r] = cap(e.rowHigh[r]);
                    }
                });
        }
        // A scan of sub-pixel entries places nothing before every size has
        // been tried, so no claim stops a comparison: the best fit wins in
        // any order of the candidates, the first entry among equals
        // (MatchFuzzy).
        if (std::all_of(entries_.begin() + group.first, entries_.begin() + group.last,
                        [](const GlyphEntry& e) { return e.subPixel; })) {
            sift.unordered = false;
        }
        sift.usable = true;
        return sift;
    }

    // The loaded window's cells per column under the bitmaps of class c, a
    // byte each, into classCells_ after the strips.
    void ColumnCells(const SiftClass& c) {
        std::uint8_t* cells = classCells_.data() + c.strips;
        const int left = windowX_ + c.leftPad;
        int col = 0;
#if defined(__SSE2__)
        // From the cell sums, 8 columns at a time: the sums' rows are
        // readable kColumnPadding past their end, and classCells_ has room.
        auto load = [](const std::uint16_t* at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        };
        const std::size_t stride = static_cast<std::size_t>(w_) + 1;
        const std::uint16_t* above = integral_.data() + stride * windowY_ + left;
        const std::uint16_t* below = integral_.data() + stride * (windowY_ + c.height) + left;
        // The last store may write up to seven bytes past the columns, over
        // the rows' cells when those were read first: they are put back.
        std::uint64_t following = 0;
        std::memcpy(&following, cells + c.width, sizeof following);
        for (; col < c.width; col += 8) {
            const __m128i right = _mm_sub_epi16(load(below + col + 1), load(above + col + 1));
            const __m128i here = _mm_sub_epi16(load(below + col), load(above + col));
            const __m128i counts = _mm_sub_epi16(right, here);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(cells + col),
                             _mm_packus_epi16(counts, counts));
        }
        std::memcpy(cells + c.width, &following, sizeof following);
#endif
        for (; col < c.width; ++col) {
            cells[col] = static_cast<std::uint8_t>(
                std::min(WindowCount(left + col, windowY_, 1, c.height), 255));
        }
    }

    // The loaded window's cells under each strip of class c, into
    // classCells_ from its start.
    void StripCells(const SiftClass& c) {
        const std::size_t stride = static_cast<std::size_t>(w_) + 1;
        const int left = windowX_ + c.leftPad;
        const std::uint16_t* above = integral_.data() + stride * windowY_ + left;
        const std::uint16_t* below = integral_.data() + stride * (windowY_ + c.height) + left;
        // The cells of the class's rows in the columns left of each edge.
        auto before = [&](int edge) {
            return static_cast<std::uint16_t>(below[edge] - above[edge]);
        };
        std::uint16_t previous = before(0);
        for (int k = 0; k < kSiftStrips; ++k) {
            const std::uint16_t next = before(c.stripEdges[k + 1]);
            classCells_[k] = static_cast<std::uint8_t>(
                std::min<int>(static_cast<std::uint16_t>(next - previous), 255));
            previous = next;
        }
    }

    // The same per row, after the columns, from the sums as well.
    void RowCells(const SiftClass& c) {
        std::uint8_t* cells = classCells_.data() + c.strips + c.width;
        const std::size_t stride = static_cast<std::size_t>(w_) + 1;
        const std::uint16_t* sums = integral_.data() + stride * windowY_ + windowX_ + c.leftPad;
        // The cells of the bitmap's columns in the rows above row r.
        auto above = static_cast<std::uint16_t>(sums[c.width] - sums[0]);
        for (int r = 0; r < c.height; ++r) {
            sums += stride;
            const auto below = static_cast<std::uint16_t>(sums[c.width] - sums[0]);
            cells[r] = static_cast<std::uint8_t>(
                std::min<int>(static_cast<std::uint16_t>(below - above), 255));
            above = below;
        }
    }

    // The lanes of a block whose cells of pairs [from, to) of classCells_
    // lie outside their ranges by no more than their allowance, as bits.
    unsigned LanesWithin(const std::uint8_t* ranges, int from, int to,
                         const std::uint8_t* allowance) const {
        const std::uint8_t* cells = classCells_.data();
#if defined(__SSE2__)
        auto load = [](const std::uint8_t* at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        };
        // How far the cells of a pair lie outside its lanes' ranges: at most
        // one of the two differences is not zero, since low <= high.
        auto outside = [&](const std::uint8_t* range, std::uint8_t cell) {
            const __m128i n = load(kEveryLane[cell].data());
            return _mm_or_si128(_mm_subs_epu8(load(range), n),
                                _mm_subs_epu8(n, load(range + kSiftLanes)));
        };
        // Two sums, added at the end (saturating sums may be taken in any
        // order).
        __m128i even = _mm_setzero_si128();
        __m128i odd = _mm_setzero_si128();
        const std::uint8_t* range = ranges + 2 * from * kSiftLanes;
        int pair = from;
        for (; pair + 2 <= to; pair += 2, range += 4 * kSiftLanes) {
            even = _mm_adds_epu8(even, outside(range, cells[pair]));
            odd = _mm_adds_epu8(odd, outside(range + 2 * kSiftLanes, cells[pair + 1]));
        }
        if (pair < to) even = _mm_adds_epu8(even, outside(range, cells[pair]));
        const __m128i over = _mm_subs_epu8(_mm_adds_epu8(even, odd), load(allowance));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())));
#else
        unsigned lanes = 0;
        for (int lane = 0; lane < kSiftLanes; ++lane) {
            int sum = 0;
            for (int pair = from; pair < to; ++pair) {
                const int n = cells[pair];
                const int low = ranges[2 * pair * kSiftLanes + lane];
                const int high = ranges[(2 * pair + 1) * kSiftLanes + lane];
                sum = std::min(sum + std::max(low - n, 0) + std::max(n - high, 0), 255);
            }
            if (sum <= allowance[lane]) lanes |= 1u << lane;
        }
        return lanes;
#endif
    }

    // Whether the window count v lies in the count range of entry i: the
    // table's candidates at v.
    bool CountFits(int i, int v) const {
        return tolerances_[i].countLow <= v && v <= tolerances_[i].countHigh;
    }

    // Sorts distinct entry numbers: a few by insertion, more through a set
    // of bits, which takes no comparisons.
    void PutInOrder(std::vector<std::int32_t>& list) {
        if (list.size() <= 16) {
            for (std::size_t k = 1; k < list.size(); ++k) {
                const std::int32_t i = list[k];
                std::size_t at = k;
                for (; at > 0 && list[at - 1] > i; --at) list[at] = list[at - 1];
                list[at] = i;
            }
            return;
        }
        const auto [low, high] = std::minmax_element(list.begin(), list.end());
        const std::int32_t base = *low;
        orderBits_.assign(static_cast<std::size_t>(*high - base) / 64 + 1, 0);
        for (const std::int32_t i : list) {
            orderBits_[static_cast<std::size_t>(i - base) / 64] |= std::uint64_t{1}
                                                                   << ((i - base) % 64);
        }
        list.clear();
        for (std::size_t word = 0; word < orderBits_.size(); ++word) {
            for (std::uint64_t bits = orderBits_[word]; bits != 0; bits &= bits - 1) {
                list.push_back(base + static_cast<std::int32_t>(word * 64) +
                               std::countr_zero(bits));
            }
        }
    }

    // Copies to sifted_ the candidates of group g at the loaded window, whose
    // count is v, that pass the bound sift, in order; returns how many.
    // [first, last) are the table's candidates there.
    int SiftByBounds(const BoundSift& sift, int v, const std::int32_t* first,
                     const std::int32_t* last) {
        sifted_.clear();
        // A plain group's table holds the run of entries its halving search
        // found; a tolerant group's, every entry whose range holds v.
        const std::int32_t runFirst = *first;
        const std::int32_t runLast = *(last - 1);
        auto candidate = [&](int i) {
            return sift.plain ? runFirst <= i && i <= runLast : CountFits(i, v);
        };
        for (const SiftClass& c : sift.classes) {
            // The window's cells are read when a block first needs them.
            bool stripsRead = false;
            bool columnsRead = false;
            bool rowsRead = false;
            const int at = v - c.firstCount;
            if (at < 0 || at + 1 >= static_cast<int>(c.blockOffsets.size())) continue;
            const bool rowsFirst = !sift.plain && c.blockOffsets[at + 1] - c.blockOffsets[at] > 1;
            for (std::int32_t k = c.blockOffsets[at]; k < c.blockOffsets[at + 1]; ++k) {
                const auto block = static_cast<std::size_t>(c.blockItems[k]);
                const std::uint8_t* ranges = c.ranges.data() + block * c.BlockSize();
                const std::uint8_t* allowance = c.allowance.data() + block * kSiftLanes;
                // Strips first: all lanes of a block often fail there.
                unsigned passing = (1u << kSiftLanes) - 1;
                if (c.strips != 0) {
                    if (!stripsRead) {
                        StripCells(c);
                        stripsRead = true;
                    }
                    passing = LanesWithin(ranges, 0, kSiftStrips, allowance);
                    if (passing == 0) continue;
                }
                const int rows = c.strips + c.width;
                auto columnsWithin = [&] {
                    if (!columnsRead) {
                        ColumnCells(c);
                        columnsRead = true;
                    }
                    return LanesWithin(ranges, c.strips, rows, allowance);
                };
                auto rowsWithin = [&] {
                    if (!rowsRead) {
                        RowCells(c);
                        rowsRead = true;
                    }
                    return LanesWithin(ranges, rows, rows + c.height, allowance);
                };
                // Columns fail the most plain entries; rows the most
                // sub-pixel ones, whose columns the phases blur, but they
                // cost more to read: they go first where several blocks
                // share them.
                if (!rowsFirst) {
                    passing &= columnsWithin();
                    if (passing == 0) continue;
                    passing &= rowsWithin();
                } else {
                    passing &= rowsWithin();
                    if (passing == 0) continue;
                    passing &= columnsWithin();
                }
                const std::int32_t* entries = c.entries.data() + block * kSiftLanes;
                for (; passing != 0; passing &= passing - 1) {
                    const int i = entries[std::countr_zero(passing)];
                    if (i >= 0 && candidate(i)) sifted_.push_back(i);
                }
            }
        }
        for (const std::int32_t i : sift.unsifted) {
            if (candidate(i)) sifted_.push_back(i);
        }
        if (sift.unordered && sifted_.size() > 1) PutInOrder(sifted_);
        return static_cast<int>(sifted_.size());
    }

    // The sum over i < n of how far counts[i] lies outside [low[i],
    // high[i]]; all three arrays are readable in whole blocks of
    // kColumnPadding, and the padding of low and high lets any count pass.
    static int RangeBound(const std::uint16_t* low, const std::uint16_t* high,
                          const std::uint16_t* counts, int n) {
        int bound = 0;
        int i = 0;
#if defined(__SSE2__)
        __m128i sum = _mm_setzero_si128();
        for (; i < n; i += 8) {
            const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i));
            const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + i));
            const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + i));
            sum = _mm_add_epi16(
                sum, _mm_add_epi16(_mm_subs_epu16(below, cells), _mm_subs_epu16(cells, above)));
        }
        sum = _mm_madd_epi16(sum, _mm_set1_epi16(1));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
        bound = _mm_cvtsi128_si32(sum);
#else
        for (; i < n; ++i) bound += std::max({0, low[i] - counts[i], counts[i] - high[i]});
#endif
        return bound;
    }

    // The mask's cells per row of the window at the position being
    // compared, padded with empty rows; read once.
    const std::uint16_t* RowCounts() const {
        if (!rowCountsLoaded_) {
            const int padded = (windowRows_ + kColumnPadding - 1) / kColumnPadding * kColumnPadding;
            rowCounts_.assign(static_cast<std::size_t>(padded), 0);
            const std::uint64_t keep =
                windowWidth_ >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << windowWidth_) - 1;
            for (int r = 0; r < windowRows_; ++r) {
                rowCounts_[r] =
                    static_cast<std::uint16_t>(CountBits(MaskBits(windowX_, windowY_ + r) & keep));
            }
            rowCountsLoaded_ = true;
        }
        return rowCounts_.data();
    }

    // The mask's cells per row of the window at the position being
    // compared, in `width` columns from its column `leftPad` on, padded with
    // empty rows: bitmaps placed alike in the window share them.
    const std::uint16_t* PartRowCounts(int leftPad, int width) const {
        for (const RowPart& part : rowParts_) {
            if (part.leftPad == leftPad && part.width == width) return part.rows.data();
        }
        RowPart& part = rowParts_[nextRowPart_];
        nextRowPart_ = (nextRowPart_ + 1) % rowParts_.size();
        part.leftPad = leftPad;
        part.width = width;
        part.rows.fill(0);
        const std::uint64_t* window = Window();
        const std::uint64_t keep =
            width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
        for (int r = 0; r < windowRows_; ++r)
            part.rows[r] = static_cast<std::uint16_t>(CountBits((window[r] >> leftPad) & keep));
        return part.rows.data();
    }

    // The band's cells per column of the window at the position being
    // compared, and kColumnPadding more; read once.
    const std::uint16_t* ColumnCounts() const {
        if (!countsLoaded_) {
            const int columns = windowWidth_ + kColumnPadding;
            columnCounts_.resize(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                const int x = std::min(windowX_ + c, w_ - 1);
                columnCounts_[c] = static_cast<std::uint16_t>(bandBottom_[x + 1] - bandTop_[x + 1] -
                                                              bandBottom_[x] + bandTop_[x]);
            }
            countsLoaded_ = true;
        }
        return columnCounts_.data();
    }

    // The rows of the window at the position being compared, at most 64
    // columns, for the comparisons that need no claim checks; read once.
    const std::uint64_t* Window() const {
        if (!windowLoaded_) {
            window_.resize(windowRows_);
            for (int r = 0; r < windowRows_; ++r) window_[r] = MaskBits(windowX_, windowY_ + r);
            windowLoaded_ = true;
        }
        return window_.data();
    }

    // Mismatches of row r of entry e against the loaded window.
    static int WindowRowMismatches(const GlyphEntry& e, int r, std::uint64_t windowRow) {
        if (e.bitmapWidth == 0) return 0;
        const std::uint64_t keep =
            e.bitmapWidth == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << e.bitmapWidth) - 1;
        return CountBits(((windowRow >> e.leftPad) ^ e.rowBits[r]) & keep);
    }

    // Tolerant mismatches of row r of entry e against `cells`, the mask row
    // from the column left of its bitmap on (bit c + 1 is column c). A cell
    // set in one and not the other counts only when the other has no set
    // cell within one column, or when it lies inside a run of its own: so
    // the ends of runs may move by a column, as they do between sub-pixel
    // phases, and strokes may not.
    static int TolerantRowMismatches(const GlyphEntry& e, int r, std::uint64_t cells) {
        return CountBits(
            TolerantRowMisses(e.bitmapWidth, e.marginRows[r], e.coreRows[r], e.hullRows[r], cells));
    }

    // The mismatching cells themselves, as bits, of a row `t` of a bitmap
    // `width` wide with its core and hull cells.
    static std::uint64_t TolerantRowMisses(int width, std::uint64_t t, std::uint64_t tCore,
                                           std::uint64_t tHull, std::uint64_t cells) {
        const std::uint64_t inside = ((std::uint64_t{1} << width) - 1) << 1;
        const std::uint64_t m =
            cells & (width + 2 == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (width + 2)) - 1);
        const std::uint64_t near = m | m << 1 | m >> 1;
        const std::uint64_t core = m & m << 1 & m >> 1;
        return ((t & ~m & (~near | tCore)) | (~t & m & (core | ~tHull))) & inside;
    }

    // Drops from the scan window's candidates [first, last) the sub-pixel
    // ones whose first two rows hold more mismatches than they allow,
    // without a branch each; returns the end of those left. Their
    // comparison would fail there, and with no claim in the window nothing
    // else depends on it.
    std::int32_t* DropFailingHeads(std::int32_t* first, std::int32_t* last, int x, int y) const {
        if (heads_.empty()) return last;
#if defined(KELVANE_PROCESSOR_CHECKS)
        if (Processor().bitCount) return DropFailingHeadsCounting(first, last, x, y);
#endif
        return DropHeads(first, last, x, y, [](std::uint64_t bits) { return CountBits(bits); });
    }

#if defined(KELVANE_PROCESSOR_CHECKS)
    // The same with the processor's own bit count.
    __attribute__((target("popcnt"))) std::int32_t* DropFailingHeadsCounting(std::int32_t* first,
                                                                             std::int32_t* last,
                                                                             int x, int y) const {
        return DropHeads(first, last, x, y,
                         [](std::uint64_t bits) { return __builtin_popcountll(bits); });
    }
#endif

    template <typename Count>
    [[gnu::always_inline]] std::int32_t* DropHeads(std::int32_t* first, std::int32_t* last, int x,
                                                   int y, Count count) const {
        std::int32_t* kept = first;
        for (const std::int32_t* candidate = first; candidate != last; ++candidate) {
            const TolerantHead& head = heads_[static_cast<std::size_t>(*candidate)];
            auto row = [&](int k) {
                return count(TolerantRowMisses(head.width, head.margin[k], head.core[k],
                                               head.hull[k],
                                               MarginBits(x + head.leftPad, y + head.row[k])));
            };
            const int mismatches =
                head.width == 0 ? 0 : row(0) + (head.row[1] == head.row[0] ? 0 : row(1));
            *kept = *candidate;
            kept += mismatches <= head.limit ? 1 : 0;
        }
        return kept;
    }

    // Mismatching cells of row r of entry e placed with its bitmap at
    // column `left`, row y.
    int RowMismatches(const GlyphEntry& e, int r, int left, int y) const {
        const std::size_t words = (static_cast<std::size_t>(e.bitmapWidth) + 63) / 64;
        const std::uint64_t* bits = e.rowBits.data() + words * r;
        int mismatches = 0;
        for (std::size_t k = 0; k < words; ++k) {
            const int valid = std::min(64, e.bitmapWidth - static_cast<int>(k) * 64);
            const std::uint64_t keep =
                valid == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << valid) - 1;
            mismatches +=
                CountBits((MaskBits(left + static_cast<int>(k) * 64, y + r) ^ bits[k]) & keep);
        }
        return mismatches;
    }

    PositionResult MatchExact(const std::int32_t* first, const std::int32_t* last, int x, int y,
                              bool claimFree) const {
        PositionResult result;
        for (const std::int32_t* candidate = first; candidate != last; ++candidate) {
            const int i = *candidate;
            const GlyphEntry& e = entries_[i];
            const int left = x + e.leftPad;
            bool failed = false;
            if (claimFree && windowUsable_ && e.bitmapHeight == e.outerHeight &&
                StripBoundAbove(i, 0)) {
                failed = true;
            } else if (claimFree && windowUsable_) {
                const std::uint64_t* window = Window();
                for (const std::uint16_t r : e.rowOrder) {
                    if (WindowRowMismatches(e, r, window[r]) != 0) {
                        failed = true;
                        break;
                    }
                }
            } else if (claimFree) {
                for (int r = 0; r < e.bitmapHeight && !failed; ++r) {
                    failed = RowMismatches(e, r, left, y) != 0;
                }
            } else {
                // Every row is read up to its first mismatch: a claimed cell
                // before it, in any row, ends the position.
                for (int r = 0; r < e.bitmapHeight; ++r) {
                    bool claimed = false;
                    ClaimedCell cell;
                    if (MismatchesBeforeClaim(e, r, left, y, claimed, cell) != 0) {
                        failed = true;
                    } else if (claimed) {
                        result.claimed = true;
                        result.cell = cell;
                        return result;
                    }
                }
            }
            if (!failed) {
                result.chosen = i;
                return result;
            }
        }
        return result;
    }

    // Mismatches of entry i at (x, y), or more than its allowance when it
    // fails; sets `claimed` when the comparison ran into a placed glyph.
    int CountMismatches(int i, int x, int y, bool claimFree, bool& claimed,
                        ClaimedCell& cell) const {
        const GlyphEntry& e = entries_[i];
        const int allowance = tolerances_[i].mismatchAllowance;
        const int left = x + e.leftPad;
        int mismatches = 0;
        if (claimFree && windowUsable_) {
            // Without claims, neither the order of the rows nor stopping
            // after a row instead of a cell changes the outcome, and a
            // candidate whose strip bound exceeds its allowance fails anyway.
            if (e.bitmapHeight == e.outerHeight && StripBoundAbove(i, allowance)) {
                return allowance + 1;
            }
            const std::uint64_t* window = Window();
            for (const std::uint16_t r : e.rowOrder) {
                mismatches += WindowRowMismatches(e, r, window[r]);
                if (mismatches > allowance) return mismatches;
            }
            return mismatches;
        }
        if (claimFree) {
            for (int r = 0; r < e.bitmapHeight; ++r) {
                mismatches += RowMismatches(e, r, left, y);
                if (mismatches > allowance) return mismatches;
            }
            return mismatches;
        }
        // Cell by cell, the comparison stops at the first claimed cell, or
        // at the first mismatch over the allowance before it. Which of the
        // rows above the claimed one hold the mismatches does not change
        // where it stops, so they are compared whole, in the entry's order.
        int claimedRow = -1;
        ClaimedCell first;
        const int freeRows =
            FirstClaimed(left, e.bitmapWidth, y, e.bitmapHeight, first, &claimedRow)
                ? claimedRow - y
                : e.bitmapHeight;
        for (const std::uint16_t r : e.rowOrder) {
            if (r >= freeRows) continue;
            mismatches += RowMismatches(e, r, left, y);
            if (mismatches > allowance) return allowance + 1;
        }
        if (freeRows == e.bitmapHeight) return mismatches;
        bool rowClaimed = false;
        mismatches += MismatchesBeforeClaim(e, freeRows, left, y, rowClaimed, cell);
        if (mismatches > allowance) return allowance + 1;
        claimed = true;
        return mismatches;
    }

    // The mismatching cells of row r of entry e, with its bitmap at column
    // `left`, row y, before the row's first claimed cell, or in the whole
    // row when none is claimed; sets `claimed` and `cell` when one is.
    int MismatchesBeforeClaim(const GlyphEntry& e, int r, int left, int y, bool& claimed,
                              ClaimedCell& cell) const {
        const std::size_t words = (static_cast<std::size_t>(e.bitmapWidth) + 63) / 64;
        const std::uint64_t* bits = e.rowBits.data() + words * r;
        const bool rowClaimed = claimedTo_[y + r] >= 0;
        int mismatches = 0;
        for (std::size_t k = 0; k < words; ++k) {
            const int from = left + static_cast<int>(k) * 64;
            const int valid = std::min(64, e.bitmapWidth - static_cast<int>(k) * 64);
            std::uint64_t keep = valid == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << valid) - 1;
            const std::uint64_t claims = rowClaimed ? Bits(claimBits_, from, y + r) & keep : 0;
            if (claims != 0) {
                const int column = std::countr_zero(claims);
                keep = (std::uint64_t{1} << column) - 1;
                claimed = true;
                cell = {from + column, *ClaimAt(from + column, y + r)};
            }
            mismatches += CountBits((MaskBits(from, y + r) ^ bits[k]) & keep);
            if (claimed) break;
        }
        return mismatches;
    }

    // Tolerant mismatches of sub-pixel entry i at (x, y), or more than
    // `limit` once they exceed it; sets `claimed` when its bitmap would
    // cover a placed glyph. `claimFree` says no cell of the window is
    // claimed, `scanWindow` that (x, y) is the scan's loaded window.
    int CountTolerant(int i, int x, int y, int limit, bool claimFree, bool scanWindow,
                      bool& claimed, ClaimedCell& cell) const {
        const GlyphEntry& e = entries_[i];
        if (e.marginRows.empty() && e.bitmapHeight > 0) {
            // Wider than a word: cell by cell, as plain entries are.
            return CountMismatches(i, x, y, claimFree && scanWindow, claimed, cell);
        }
        const int left = x + e.leftPad;
        // A bitmap that would cover a placed glyph can never be placed: the
        // position ends at the first such cell.
        if (!claimFree && FirstClaimed(left, e.bitmapWidth, y, e.bitmapHeight, cell)) {
            claimed = true;
            return 0;
        }
        // Candidates the bound sift kept at the scan's window have passed
        // these bounds already.
        const bool sifted = scanWindow && sift_ != nullptr &&
                            sift_->sifted[static_cast<std::size_t>(i - siftFirst_)];
        if (!sifted && TolerantBoundAbove(e, left, y, limit, scanWindow)) return limit + 1;
        int mismatches = 0;
        for (const std::uint16_t r : e.rowOrder) {
            mismatches += TolerantRowMismatches(e, r, MarginBits(left, y + r));
            if (mismatches > limit) return mismatches;
        }
        return mismatches;
    }

    // The first claimed cell of columns [left, left + width) in rows
    // [y, y + rows), row by row; its row goes to `row` when given.
    bool FirstClaimed(int left, int width, int y, int rows, ClaimedCell& cell,
                      int* row = nullptr) const {
        for (int r = y; r < y + rows; ++r) {
            if (r < firstClaimedRow_ || r > lastClaimedRow_) continue;
            if (claimedFrom_[r] >= left + width || claimedTo_[r] < left) continue;
            for (int from = left; from < left + width; from += 64) {
                const int count = std::min(64, left + width - from);
                const std::uint64_t keep =
                    count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
                const std::uint64_t bits = Bits(claimBits_, from, r) & keep;
                if (bits != 0) {
                    const int column = from + std::countr_zero(bits);
                    cell = {column, *ClaimAt(column, r)};
                    if (row != nullptr) *row = r;
                    return true;
                }
            }
        }
        return false;
    }

    // Cell-by-cell mismatches of entry i at (x, y), all of them.
    int PlainMismatches(int i, int x, int y) const {
        const GlyphEntry& e = entries_[i];
        int mismatches = 0;
        for (int r = 0; r < e.bitmapHeight; ++r)
            mismatches += RowMismatches(e, r, x + e.leftPad, y);
        return mismatches;
    }

    bool Passes(int i, int mismatches) const {
        const GlyphEntry& e = entries_[i];
        return mismatches <= tolerances_[i].mismatchAllowance &&
               mismatches < e.bitmapWidth * e.bitmapHeight;
    }

    PositionResult MatchFuzzy(const std::int32_t* first, const std::int32_t* last, int x, int y,
                              bool claimFree, Fit& fit) const {
        PositionResult result;
        int best = -1;
        int bestMismatches = 0;
        for (const std::int32_t* candidate = first; candidate != last; ++candidate) {
            const int i = *candidate;
            bool claimed = false;
            ClaimedCell cell;
            const GlyphEntry& e = entries_[i];
            const int mismatches = e.subPixel
                                       ? CountTolerant(i, x, y, tolerances_[i].mismatchAllowance,
                                                       claimFree, true, claimed, cell)
                                       : CountMismatches(i, x, y, claimFree, claimed, cell);
            if (claimed) {
                // The candidates that passed before the claimed cell still
                // stand: the best of them is placed.
                result.claimed = true;
                result.cell = cell;
                break;
            }
            if (!Passes(i, mismatches)) continue;
            if (e.subPixel) {
                Fit mine{i, x, y, mismatches, PlainMismatches(i, x, y), std::max(e.pixelCount, 1)};
                if (best < 0 || FitsBetter(mine, fit) || (i < best && !FitsBetter(fit, mine))) {
                    best = i;
                    fit = mine;
                }
            } else if (best < 0 || mismatches < bestMismatches) {
                best = i;
                bestMismatches = mismatches;
            }
        }
        result.chosen = best;
        return result;
    }

    // The best tolerant fit among the candidates of group g at (x, y), if
    // its window is free of claims and inside the picture.
    Fit BestAt(int g, int x, int y) {
        Fit best;
        const GlyphGroup& group = groups_[g];
        if (x < 0 || y < 0 || x + group.width > w_ || y + group.height > h_) return best;
        if (MayBeClaimed(x, group.width, y, group.height)) {
            for (int r = y; r < y + group.height; ++r) {
                const std::uint8_t* claims = ClaimAt(x, r);
                if (std::any_of(claims, claims + group.width, [](std::uint8_t c) { return c; })) {
                    return best;
                }
            }
        }
        const CandidateTable& table = Table(g);
        const int v = WindowCount(x, y, group.width, group.height);
        for (std::int32_t k = table.offsets[v]; k < table.offsets[v + 1]; ++k) {
            const int i = table.items[k];
            const GlyphEntry& e = entries_[i];
            if (!e.subPixel) continue;
            bool claimed = false;
            ClaimedCell cell;
            const int mismatches = CountTolerant(i, x, y, tolerances_[i].mismatchAllowance, true,
                                                 false, claimed, cell);
            if (claimed || !Passes(i, mismatches)) continue;
            const Fit mine{
                i, x, y, mismatches, PlainMismatches(i, x, y), std::max(e.pixelCount, 1)};
            if (best.entry < 0 || FitsBetter(mine, best)) best = mine;
        }
        return best;
    }

    // Where the tolerant pass `found` of group g settles: one or two
    // columns further right while that fits better, so that positions stay
    // where the glyph is.
    Fit Settle(int g, Fit found) {
        Fit best = found;
        for (int step = 1; step <= 2; ++step) {
            const Fit next = BestAt(g, found.x + step, found.y);
            if (next.entry < 0 || !FitsBetter(next, best)) break;
            best = next;
        }
        return best;
    }

    Fit PlainFit(int i, int x, int y) const {
        const int mismatches = PlainMismatches(i, x, y);
        return {i, x, y, mismatches, mismatches, std::max(entries_[i].pixelCount, 1)};
    }

    // The ink of a pass: its bitmap's tight box, in picture coordinates.
    struct Ink {
        int left = 0;
        int top = 0;
        int right = 0;  // exclusive
        int bottom = 0;
        int Area() const { return (right - left) * (bottom - top); }
    };
    Ink InkOf(const Fit& fit) const {
        const GlyphEntry& e = entries_[fit.entry];
        const int left = fit.x + e.leftPad + e.inkBox[0];
        const int top = fit.y + e.inkBox[1];
        return {left, top, left + e.inkBox[2], top + e.inkBox[3]};
    }

    // Two passes stand at one place when their inks share at least half of
    // the larger one: then they are two readings of one character.
    bool OnePlace(const Fit& a, const Fit& b) const {
        const Ink p = InkOf(a);
        const Ink q = InkOf(b);
        const int width = std::min(p.right, q.right) - std::max(p.left, q.left);
        const int height = std::min(p.bottom, q.bottom) - std::max(p.top, q.top);
        if (width <= 0 || height <= 0) return false;
        return 2 * width * height >= std::max(p.Area(), q.Area());
    }

    // The passes of a tolerant scan, placed in the order they were found
    // (larger outer sizes first, then row by row, left to right) unless
    // their window meets a placed glyph, or a later pass at the same place
    // fits better: a larger cell that happens to pass does not take the
    // place of the character that is there. A small cell inside a larger
    // character's place (a stroke that reads as 一) is no rival: it shares
    // too little of it, and the larger one comes first.
    void PlacePasses() {
        for (std::size_t i = 0; i < passes_.size(); ++i) {
            const Fit& pass = passes_[i];
            const GlyphEntry& e = entries_[pass.entry];
            if (MayBeClaimed(pass.x, e.outerWidth, pass.y, e.outerHeight)) continue;
            const bool beaten = std::any_of(
                passes_.begin() + static_cast<std::ptrdiff_t>(i) + 1, passes_.end(),
                [&](const Fit& other) { return OnePlace(pass, other) && FitsBetter(other, pass); });
            if (!beaten) Place(pass.entry, pass.x, pass.y);
        }
    }

    void Place(int entry, int x, int y) {
        const GlyphEntry& e = entries_[entry];
        for (int r = y; r < y + e.outerHeight; ++r) {
            std::uint8_t* row = claim_.data() + static_cast<std::size_t>(r) * w_;
            // A row's claims are cleared when it gets its first.
            if (claimedTo_[r] < 0) std::memset(row, 0, static_cast<std::size_t>(w_));
            std::uint8_t* claims = row + x;
            for (int c = 0; c < e.outerWidth; ++c)
                claims[c] = static_cast<std::uint8_t>(e.outerWidth - c);
            claimedFrom_[r] = std::min(claimedFrom_[r], x);
            claimedTo_[r] = std::max(claimedTo_[r], x + e.outerWidth - 1);
            std::uint64_t* bits = claimBits_.data() + rowWords_ * r;
            for (int from = x, to = x + e.outerWidth; from < to;) {
                const int end = std::min(to, (from / 64 + 1) * 64);
                const int count = end - from;
                const std::uint64_t ones =
                    count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
                bits[from / 64] |= ones << (from % 64);
                from = end;
            }
        }
        firstClaimedRow_ = std::min(firstClaimedRow_, y);
        lastClaimedRow_ = std::max(lastClaimedRow_, y + e.outerHeight - 1);
        placements_.push_back({y, x, entry});
    }

    const std::uint8_t* MaskAt(int x, int y) const {
        return mask_.data() + static_cast<std::size_t>(y) * w_ + x;
    }
    const std::uint8_t* ClaimAt(int x, int y) const {
        if (claimedTo_[y] < 0) return unclaimedRow_.data() + x;
        return claim_.data() + static_cast<std::size_t>(y) * w_ + x;
    }

    const GlyphList& entries_;
    const ForegroundMask& mask_;
    const int w_;
    const int h_;
    const bool exact_;
    const bool tolerant_;  // a sub-pixel dictionary: passes placed at the end
    std::vector<Fit> passes_;
    const std::vector<GlyphGroup>& groups_;
    std::vector<CandidateTable>& tables_;  // Table(), by group
    std::vector<BoundSift>& sifts_;        // SiftOf(), by group
    const BoundSift* sift_ = nullptr;      // the sift that gave the window's candidates
    int siftFirst_ = 0;                    // and its group's first entry
    std::vector<bool>& siftMade_;
    const std::vector<Tolerance>& tolerances_;
    const std::vector<TolerantHead>& heads_;
    const std::vector<StripKey>& stripKeys_;
    mutable std::vector<std::uint64_t> window_;  // Window()
    mutable bool windowLoaded_ = false;
    bool windowUsable_ = false;
    int windowX_ = 0;
    int windowY_ = 0;
    int windowRows_ = 0;
    int firstClaimedRow_ = INT_MAX;  // rows with claimed cells lie in [first, last]
    int lastClaimedRow_ = -1;
    std::size_t rowWords_ = 0;
    std::vector<std::uint64_t>& maskBits_;  // the mask, rowWords_ words per row
    // The claim map: claimed cells hold the columns left to their glyph's
    // right edge. Rows with no claim (claimedTo_ -1) are not cleared; they
    // read as unclaimedRow_.
    std::vector<std::uint8_t>& claim_;
    std::vector<std::uint8_t> unclaimedRow_;
    std::vector<std::uint64_t>& claimBits_;  // its non-zero cells, as maskBits_
    std::vector<int> claimedFrom_;           // per row, the claimed columns lie in [from, to]
    std::vector<int> claimedTo_;
    std::vector<int> rowPrefix_;
    std::vector<std::int32_t> sifted_;                  // ScanRow's candidates left by SiftByStrips
    std::vector<std::uint64_t> orderBits_;              // PutInOrder
    std::vector<std::uint16_t>& integral_;              // (w + 1) x (h + 1), see the constructor
    const std::uint16_t* bandTop_ = nullptr;            // integral_ rows of the band's top
    const std::uint16_t* bandBottom_ = nullptr;         // and of the row below it
    std::vector<std::uint64_t> positions_;              // MarkWindowsInRange
    mutable std::vector<std::uint16_t> windowColumns_;  // WindowColumns()
    mutable bool columnsLoaded_ = false;
    mutable std::vector<std::uint16_t> columnCounts_;  // ColumnCounts()
    mutable bool countsLoaded_ = false;
    mutable std::vector<std::uint16_t> rowCounts_;  // RowCounts()
    mutable bool rowCountsLoaded_ = false;
    // Bitmaps up to this high get the row bound.
    static constexpr int kMaxBoundRows = 128;
    // PartRowCounts(), the last few placements asked for at the position.
    struct RowPart {
        int leftPad = -1;  // none
        int width = 0;
        std::array<std::uint16_t, kMaxBoundRows + kColumnPadding> rows{};
    };
    mutable std::array<RowPart, 4> rowParts_;
    mutable std::size_t nextRowPart_ = 0;
    // ColumnCells() and RowCells() of the class being sifted.
    std::array<std::uint8_t, kSiftStrips + kSubPixelMaxWidth + kColumnPadding + kMaxBoundRows>
        classCells_{};
    int windowWidth_ = 0;
    std::vector<Placement> placements_;
};

std::string AssembleText(const GlyphList& entries, std::vector<Placement>& placements,
                         std::string_view separator, std::vector<GlyphRecord>* glyphs) {
    if (placements.empty()) return {};
    // The order of the top-left corners, as a row-major walk of GlyphMap.
    std::sort(placements.begin(), placements.end(), [](const Placement& a, const Placement& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    const std::size_t n = std::min<std::size_t>(placements.size(), kMaxGlyphs);
    std::vector<GlyphRecord> records(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Placement& p = placements[i];
        const GlyphEntry& e = entries[p.entry];
        records[i] = {e.text, p.x, p.y, p.x + e.outerWidth - 1, p.y + e.outerHeight - 1};
    }

    std::vector<GlyphRecord> ordered(n);
    std::vector<bool> taken(n, false);
    std::string text;
    std::size_t next = 0;
    std::size_t firstFree = 0;
    while (next < n) {
        while (taken[firstFree]) ++firstFree;
        int top = records[firstFree].top;
        int bottom = records[firstFree].bottom;
        for (std::size_t k = firstFree + 1; k < n; ++k) {
            if (taken[k]) continue;
            const GlyphRecord& r = records[k];
            if (r.top <= top && top <= r.bottom) {
                top = r.top;
                if (r.bottom > bottom) bottom = r.bottom;
            } else if (r.top <= bottom && bottom <= r.bottom) {
                bottom = r.bottom;
            }
        }
        const std::size_t lineStart = next;
        for (std::size_t k = firstFree; k < n; ++k) {
            if (taken[k] || records[k].top < top || records[k].bottom > bottom) continue;
            taken[k] = true;
            ordered[next++] = records[k];
        }
        for (std::size_t m = next - 1; m > lineStart; --m) {
            for (std::size_t l = lineStart; l < m; ++l) {
                if (ordered[m].left < ordered[l].left) std::swap(ordered[l], ordered[m]);
            }
        }
        for (std::size_t k = lineStart; k < next; ++k) text += ordered[k].text;
        text += separator;
    }
    if (glyphs != nullptr) *glyphs = std::move(ordered);
    return text;
}

// Entries that did not come through the parser (a list installed directly)
// may lack their word-wise rows or have sizes matching cannot read safely:
// such a list is read through a checked, completed copy.
bool ReadyToMatch(const GlyphEntry& e) {
    if (e.outerWidth < 1 || e.outerWidth > 255 || e.outerHeight < 1 ||
        e.outerWidth * e.outerHeight > 32767 || e.bitmapWidth < 0 || e.bitmapHeight < 0 ||
        e.leftPad < 0 || e.leftPad + e.bitmapWidth > e.outerWidth ||
        e.bitmapHeight > e.outerHeight ||
        e.bitmap.size() != static_cast<std::size_t>(e.bitmapWidth) * e.bitmapHeight) {
        return false;
    }
    const std::size_t words = (static_cast<std::size_t>(e.bitmapWidth) + 63) / 64;
    return e.rowBits.size() == words * e.bitmapHeight &&
           e.rowOrder.size() == static_cast<std::size_t>(e.bitmapHeight) &&
           e.stripEdge[4] == e.bitmapWidth &&
           e.coreColumns.size() >= static_cast<std::size_t>(e.bitmapWidth) &&
           e.marginRows.size() ==
               (e.bitmapWidth > kSubPixelMaxWidth ? 0 : static_cast<std::size_t>(e.bitmapHeight));
}

const GlyphList& CheckedEntries(const GlyphList& entries, GlyphList& copy) {
    if (std::all_of(entries.begin(), entries.end(), ReadyToMatch)) return entries;
    copy.clear();
    for (GlyphEntry e : entries) {
        if (e.bitmapWidth >= 0 && e.bitmapHeight >= 0 &&
            e.bitmap.size() == static_cast<std::size_t>(e.bitmapWidth) * e.bitmapHeight) {
            PackRows(e);
        }
        if (ReadyToMatch(e)) copy.push_back(std::move(e));
    }
    return copy;
}

class SlotReader {
  public:
    explicit SlotReader(DictionarySlot& slot) : slot_(slot), entries_(EnterSlot(slot)) {}
    ~SlotReader() {
        entries_.reset();
        LeaveSlot(slot_);
    }
    SlotReader(const SlotReader&) = delete;
    SlotReader& operator=(const SlotReader&) = delete;
    const GlyphList& entries() const { return *entries_; }
    const std::shared_ptr<const GlyphList>& list() const { return entries_; }

  private:
    DictionarySlot& slot_;
    std::shared_ptr<const GlyphList> entries_;
};

// The preparations of the dictionaries this thread read last, most recent
// use first among kKeptPreparations; one made for `list` at `similarity`
// (exact or not) is kept while the slot holds that list.
constexpr std::size_t kKeptPreparations = 4;

Preparation& PreparationFor(const std::shared_ptr<const GlyphList>& list, double similarity,
                            bool exact) {
    thread_local std::array<std::unique_ptr<Preparation>, kKeptPreparations> kept;
    thread_local std::uint64_t uses = 0;
    ++uses;
    auto same = [&](const Preparation& p) {
        return !p.source.owner_before(list) && !list.owner_before(p.source) &&
               !p.source.expired() && p.similarity == similarity && p.exact == exact;
    };
    std::unique_ptr<Preparation>* slot = nullptr;
    for (auto& p : kept) {
        if (p && same(*p)) {
            p->lastUse = uses;
            return *p;
        }
        if (slot == nullptr || !p || (*slot && p->lastUse < (*slot)->lastUse)) slot = &p;
    }
    *slot = std::make_unique<Preparation>();
    Preparation& prepared = **slot;
    prepared.source = list;
    prepared.similarity = similarity;
    prepared.exact = exact;
    prepared.lastUse = uses;
    prepared.entries = &CheckedEntries(*list, prepared.copy);
    Scanner::Prepare(prepared);
    return prepared;
}

}  // namespace

std::vector<GlyphGroup> FindGroups(const GlyphList& entries) {
    std::vector<GlyphGroup> groups;
    const int count = static_cast<int>(entries.size());
    for (int i = 0; i < count;) {
        int end = i + 1;
        while (end < count && entries[end].outerWidth == entries[i].outerWidth &&
               entries[end].outerHeight == entries[i].outerHeight) {
            ++end;
        }
        const int width = entries[i].outerWidth;
        const int height = entries[i].outerHeight;
        const bool smallerThanTwoByTwo = width <= 2 && height <= 2 && width * height < 4;
        if (!smallerThanTwoByTwo) groups.push_back({i, end, width, height});
        i = end;
    }
    return groups;
}

void ComputeWindowCounts(const ForegroundMask& mask, int w, int h, int windowWidth,
                         int windowHeight, std::vector<std::int16_t>& counts) {
    counts.assign(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0), 0);
    if (windowWidth < 1 || windowHeight < 1 || windowWidth > w || windowHeight > h) return;
    std::vector<int> columns(w, 0);
    for (int r = 0; r < windowHeight; ++r) {
        for (int x = 0; x < w; ++x) columns[x] += mask[static_cast<std::size_t>(r) * w + x];
    }
    for (int y = 0; y + windowHeight <= h; ++y) {
        if (y > 0) {
            for (int x = 0; x < w; ++x) {
                columns[x] += mask[static_cast<std::size_t>(y + windowHeight - 1) * w + x] -
                              mask[static_cast<std::size_t>(y - 1) * w + x];
            }
        }
        int sum = 0;
        for (int x = 0; x < windowWidth; ++x) sum += columns[x];
        for (int x = 0; x + windowWidth <= w; ++x) {
            if (x > 0) sum += columns[x + windowWidth - 1] - columns[x - 1];
            counts[static_cast<std::size_t>(y) * w + x] = static_cast<std::int16_t>(sum);
        }
    }
}

std::string RecognizePicture(DictionarySlot& slot, CaptureBuffer& picture, ColourDescription colour,
                             float similarity, std::string_view separator, int invert,
                             std::vector<GlyphRecord>* glyphs, PictureAfter after) {
    const SlotReader reader(slot);
    const int w = picture.width;
    const int h = picture.height;
    if (w <= 0 || h <= 0) return {};
    double s = similarity;
    // Written so that a NaN, which compares false with everything, is out of
    // range too.
    if (!(s > kSimilarityEpsilon) || s - 1.0 > kSimilarityEpsilon) s = 1.0;
    // The mask's memory is kept for the next read on this thread.
    thread_local ForegroundMask mask;
    BinarizeInto(picture, colour, invert, after, mask);
    if (mask.size() != static_cast<std::size_t>(w) * h) return {};
    const bool exact = s - kExactAbove > kSimilarityEpsilon;
    Preparation& prepared = PreparationFor(reader.list(), s, exact);
    thread_local ScanMemory memory;
    Scanner scanner(prepared, mask, w, h, memory);
    scanner.Run();
    return AssembleText(*prepared.entries, scanner.placements(), separator, glyphs);
}

}  // namespace kelvane::engine
