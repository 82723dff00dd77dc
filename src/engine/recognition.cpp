#include "engine/recognition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// An entry's bitmap cut into four column strips with their set cells, for
// a lower bound on mismatches from the window's column counts.
struct Strips {
    std::array<int, 5> edge{};  // strip k covers columns [edge[k], edge[k + 1])
    std::array<int, 4> cells{};
};

Strips MakeStrips(const GlyphEntry& e) {
    Strips strips;
    for (int k = 0; k <= 4; ++k) strips.edge[k] = e.bitmapWidth * k / 4;
    for (int k = 0; k < 4; ++k) {
        for (int r = 0; r < e.bitmapHeight; ++r) {
            for (int c = strips.edge[k]; c < strips.edge[k + 1]; ++c) {
                strips.cells[k] += e.bitmap[static_cast<std::size_t>(r) * e.bitmapWidth + c];
            }
        }
    }
    return strips;
}

struct Placement {
    int y = 0;
    int x = 0;
    int entry = 0;
};

// For one group: the candidates [first, last) of each window count V.
struct CandidateTable {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> last;
};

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

// The halving search over one group, run once per window count.
template <typename InRange, typename GoLater>
void FillTable(const GlyphGroup& group, int maxCount, InRange inRange, GoLater goLater,
               CandidateTable& table) {
    table.first.assign(static_cast<std::size_t>(maxCount) + 1, 0);
    table.last.assign(static_cast<std::size_t>(maxCount) + 1, 0);
    for (int v = 0; v <= maxCount; ++v) {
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
        int end = found;
        while (end < group.last && inRange(end, v)) ++end;
        table.first[v] = found;
        table.last[v] = end;
    }
}

class Scanner {
  public:
    Scanner(const GlyphList& entries, const ForegroundMask& mask, int w, int h, bool exact,
            double similarity)
        : entries_(entries),
          mask_(mask),
          w_(w),
          h_(h),
          exact_(exact),
          claim_(static_cast<std::size_t>(w) * h),
          claimedFrom_(h, w),
          claimedTo_(h, -1),
          rowPrefix_(h + 1) {
        rowWords_ = static_cast<std::size_t>(w) / 64 + 2;
        maskBits_.assign(rowWords_ * h, 0);
        for (int y = 0; y < h; ++y) {
            int count = 0;
            const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * w;
            std::uint64_t* bits = maskBits_.data() + rowWords_ * y;
            for (int start = 0; start < w; start += 64) {
                std::uint64_t word = 0;
                const int end = std::min(start + 64, w);
                for (int x = start; x < end; ++x) {
                    count += row[x];
                    word |= static_cast<std::uint64_t>(row[x]) << (x - start);
                }
                bits[start / 64] = word;
            }
            rowPrefix_[y + 1] = rowPrefix_[y] + count;
        }
        if (!exact) ComputeTolerances(similarity);
        strips_.reserve(entries.size());
        for (const GlyphEntry& e : entries) strips_.push_back(MakeStrips(e));
    }

    void Run() {
        for (const GlyphGroup& group : FindGroups(entries_)) ScanGroup(group);
    }

    std::vector<Placement>& placements() { return placements_; }

  private:
    void ComputeTolerances(double s) {
        tolerances_.resize(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const GlyphEntry& e = entries_[i];
            Tolerance& t = tolerances_[i];
            t.mismatchAllowance = Nearest((1.0 - s) * e.bitmapWidth * e.bitmapHeight * 0.5);
            const int spread = Nearest((1.0 - s) * e.pixelCount * 0.5);
            t.countLow = std::max(e.pixelCount - spread, 1);
            t.countHigh = std::min(e.pixelCount + spread, e.outerWidth * e.outerHeight);
        }
    }

    void BuildTable(const GlyphGroup& group, int maxCount) {
        if (exact_) {
            FillTable(
                group, maxCount, [&](int i, int v) { return entries_[i].pixelCount == v; },
                [&](int i, int v) { return v < entries_[i].pixelCount; }, table_);
        } else {
            FillTable(
                group, maxCount,
                [&](int i, int v) {
                    return tolerances_[i].countLow <= v && v <= tolerances_[i].countHigh;
                },
                [&](int i, int v) { return v < tolerances_[i].countHigh; }, table_);
        }
    }

    void ScanGroup(const GlyphGroup& group) {
        const int W = group.width;
        const int H = group.height;
        if (w_ < W || h_ < H) return;
        BuildTable(group, W * H);
        const bool zeroHasCandidates = table_.first[0] != table_.last[0];
        columnCounts_.assign(w_, 0);
        prefix_.assign(static_cast<std::size_t>(w_) + 1, 0);
        int bandTop = -1;  // the band columnCounts_ holds, or -1
        for (int y = 0; y + H <= h_; ++y) {
            if (!zeroHasCandidates && rowPrefix_[y + H] == rowPrefix_[y]) continue;
            UpdateColumnCounts(y, H, bandTop);
            bandTop = y;
            ScanRow(group, y);
        }
    }

    // Foreground cells per column over rows y..y+H-1.
    void UpdateColumnCounts(int y, int H, int bandTop) {
        const int w = w_;
        int* const columns = columnCounts_.data();
        int* const prefix = prefix_.data();
        const std::uint8_t* const mask = mask_.data();
        if (bandTop == y - 1 && bandTop >= 0) {
            const std::uint8_t* leaving = mask + static_cast<std::size_t>(y - 1) * w;
            const std::uint8_t* entering = mask + static_cast<std::size_t>(y + H - 1) * w;
            for (int x = 0; x < w; ++x) columns[x] += entering[x] - leaving[x];
        } else {
            std::fill(columns, columns + w, 0);
            for (int r = y; r < y + H; ++r) {
                const std::uint8_t* row = mask + static_cast<std::size_t>(r) * w;
                for (int x = 0; x < w; ++x) columns[x] += row[x];
            }
        }
        int sum = 0;
        for (int x = 0; x < w; ++x) {
            sum += columns[x];
            prefix[x + 1] = sum;
        }
    }

    // The first column at or after `x` with a foreground cell in the band,
    // or w.
    int NextFilledColumn(int x) const {
        while (x < w_ && columnCounts_[x] == 0) ++x;
        return x;
    }

    void ScanRow(const GlyphGroup& group, int y) {
        const int W = group.width;
        const std::uint8_t* claimRow = claim_.data() + static_cast<std::size_t>(y) * w_;
        int x = 0;
        while (x <= w_ - W) {
            if (claimRow[x] != 0) {
                x += claimRow[x];
                continue;
            }
            const int v = prefix_[x + W] - prefix_[x];
            const int first = table_.first[v];
            const int last = table_.last[v];
            if (first == last) {
                // An empty window here means empty windows up to the next
                // filled column; none of them has a candidate either.
                x = v == 0 ? std::max(x + 1, NextFilledColumn(x + W) - W + 1) : x + 1;
                continue;
            }
            const bool claimFree = !MayBeClaimed(x, W, y, group.height);
            windowLoaded_ = false;
            if (claimFree && W <= 64) LoadWindow(x, y, group.height);
            const PositionResult result = exact_ ? MatchExact(first, last, x, y, claimFree)
                                                 : MatchFuzzy(first, last, x, y, claimFree);
            if (result.chosen >= 0) Place(group, result.chosen, x, y);
            if (result.claimed) {
                x = result.cell.column + result.cell.value;
            } else if (result.chosen >= 0) {
                x += W;
            } else {
                ++x;
            }
        }
    }

    // Whether any cell of columns [left, left + width) in rows [y, y + rows)
    // may be claimed; false lets a comparison skip the claim checks.
    bool MayBeClaimed(int left, int width, int y, int rows) const {
        for (int r = y; r < y + rows; ++r) {
            if (claimedFrom_[r] < left + width && claimedTo_[r] >= left) return true;
        }
        return false;
    }

    // 64 mask cells of row y from column x on, column x in bit 0.
    std::uint64_t MaskBits(int x, int y) const {
        const std::uint64_t* row = maskBits_.data() + rowWords_ * y + x / 64;
        const int shift = x % 64;
        return shift == 0 ? row[0] : (row[0] >> shift) | (row[1] << (64 - shift));
    }

    // At least this many cells differ between entry i with its bitmap at
    // column `left` and the band's mask, when the bitmap spans the band.
    int StripBound(int i, int left) const {
        const Strips& strips = strips_[i];
        int bound = 0;
        for (int k = 0; k < 4; ++k) {
            const int under = prefix_[left + strips.edge[k + 1]] - prefix_[left + strips.edge[k]];
            bound += std::abs(under - strips.cells[k]);
        }
        return bound;
    }

    // The rows of the window at (x, y), at most 64 columns, for the
    // comparisons that need no claim checks.
    void LoadWindow(int x, int y, int rows) {
        window_.resize(rows);
        for (int r = 0; r < rows; ++r) window_[r] = MaskBits(x, y + r);
        windowLoaded_ = true;
    }

    // Mismatches of row r of entry e against the loaded window.
    static int WindowRowMismatches(const GlyphEntry& e, int r, std::uint64_t windowRow) {
        if (e.bitmapWidth == 0) return 0;
        const std::uint64_t keep =
            e.bitmapWidth == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << e.bitmapWidth) - 1;
        return CountBits(((windowRow >> e.leftPad) ^ e.rowBits[r]) & keep);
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
                std::popcount((MaskBits(left + static_cast<int>(k) * 64, y + r) ^ bits[k]) & keep);
        }
        return mismatches;
    }

    PositionResult MatchExact(int first, int last, int x, int y, bool claimFree) const {
        PositionResult result;
        for (int i = first; i < last; ++i) {
            const GlyphEntry& e = entries_[i];
            const int left = x + e.leftPad;
            bool failed = false;
            if (claimFree && windowLoaded_ && e.bitmapHeight == e.outerHeight &&
                StripBound(i, left) != 0) {
                failed = true;
            } else if (claimFree && windowLoaded_) {
                for (const std::uint16_t r : e.rowOrder) {
                    if (WindowRowMismatches(e, r, window_[r]) != 0) {
                        failed = true;
                        break;
                    }
                }
            } else if (claimFree) {
                for (int r = 0; r < e.bitmapHeight && !failed; ++r) {
                    failed = RowMismatches(e, r, left, y) != 0;
                }
            } else {
                for (int r = 0; r < e.bitmapHeight; ++r) {
                    const std::uint8_t* bits =
                        e.bitmap.data() + static_cast<std::size_t>(r) * e.bitmapWidth;
                    const std::uint8_t* cells = MaskAt(left, y + r);
                    const std::uint8_t* claims = ClaimAt(left, y + r);
                    for (int c = 0; c < e.bitmapWidth; ++c) {
                        if (claims[c] != 0) {
                            result.claimed = true;
                            result.cell = {left + c, claims[c]};
                            return result;
                        }
                        if (bits[c] != cells[c]) {
                            failed = true;
                            break;
                        }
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
        if (claimFree && windowLoaded_) {
            // Without claims, neither the order of the rows nor stopping
            // after a row instead of a cell changes the outcome, and a
            // candidate whose strip bound exceeds its allowance fails anyway.
            if (e.bitmapHeight == e.outerHeight && StripBound(i, left) > allowance) {
                return allowance + 1;
            }
            for (const std::uint16_t r : e.rowOrder) {
                mismatches += WindowRowMismatches(e, r, window_[r]);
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
        for (int r = 0; r < e.bitmapHeight; ++r) {
            const std::uint8_t* bits =
                e.bitmap.data() + static_cast<std::size_t>(r) * e.bitmapWidth;
            const std::uint8_t* cells = MaskAt(left, y + r);
            const std::uint8_t* claims = ClaimAt(left, y + r);
            for (int c = 0; c < e.bitmapWidth; ++c) {
                if (claims[c] != 0) {
                    claimed = true;
                    cell = {left + c, claims[c]};
                    return mismatches;
                }
                if (bits[c] != cells[c] && ++mismatches > allowance) return mismatches;
            }
        }
        return mismatches;
    }

    PositionResult MatchFuzzy(int first, int last, int x, int y, bool claimFree) const {
        PositionResult result;
        int best = -1;
        int bestMismatches = 0;
        for (int i = first; i < last; ++i) {
            bool claimed = false;
            ClaimedCell cell;
            const int mismatches = CountMismatches(i, x, y, claimFree, claimed, cell);
            if (claimed) {
                // The candidates that passed before the claimed cell still
                // stand: the best of them is placed.
                result.claimed = true;
                result.cell = cell;
                break;
            }
            const GlyphEntry& e = entries_[i];
            const bool passes = mismatches <= tolerances_[i].mismatchAllowance &&
                                mismatches < e.bitmapWidth * e.bitmapHeight;
            if (passes && (best < 0 || mismatches < bestMismatches)) {
                best = i;
                bestMismatches = mismatches;
            }
        }
        result.chosen = best;
        return result;
    }

    void Place(const GlyphGroup& group, int entry, int x, int y) {
        for (int r = y; r < y + group.height; ++r) {
            std::uint8_t* claims = claim_.data() + static_cast<std::size_t>(r) * w_ + x;
            for (int c = 0; c < group.width; ++c)
                claims[c] = static_cast<std::uint8_t>(group.width - c);
            claimedFrom_[r] = std::min(claimedFrom_[r], x);
            claimedTo_[r] = std::max(claimedTo_[r], x + group.width - 1);
        }
        placements_.push_back({y, x, entry});
    }

    const std::uint8_t* MaskAt(int x, int y) const {
        return mask_.data() + static_cast<std::size_t>(y) * w_ + x;
    }
    const std::uint8_t* ClaimAt(int x, int y) const {
        return claim_.data() + static_cast<std::size_t>(y) * w_ + x;
    }

    const GlyphList& entries_;
    const ForegroundMask& mask_;
    const int w_;
    const int h_;
    const bool exact_;
    std::vector<std::uint64_t> window_;
    bool windowLoaded_ = false;
    std::size_t rowWords_ = 0;
    std::vector<std::uint64_t> maskBits_;  // the mask, rowWords_ words per row
    std::vector<std::uint8_t> claim_;      // ClaimMap
    std::vector<int> claimedFrom_;         // per row, the claimed columns lie in [from, to]
    std::vector<int> claimedTo_;
    std::vector<int> rowPrefix_;
    std::vector<Tolerance> tolerances_;
    std::vector<Strips> strips_;
    CandidateTable table_;
    std::vector<int> columnCounts_;
    std::vector<int> prefix_;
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
           e.rowOrder.size() == static_cast<std::size_t>(e.bitmapHeight);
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

  private:
    DictionarySlot& slot_;
    std::shared_ptr<const GlyphList> entries_;
};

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
        groups.push_back({i, end, entries[i].outerWidth, entries[i].outerHeight});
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

std::string RecognizePicture(DictionarySlot& slot, CaptureBuffer& picture, std::string_view colour,
                             float similarity, std::string_view separator, int invert,
                             std::vector<GlyphRecord>* glyphs) {
    const SlotReader reader(slot);
    const int w = picture.width;
    const int h = picture.height;
    if (w <= 0 || h <= 0) return {};
    double s = similarity;
    if (s <= kSimilarityEpsilon || s - 1.0 > kSimilarityEpsilon) s = 1.0;
    const ForegroundMask mask = Binarize(picture, colour, invert);
    if (mask.size() != static_cast<std::size_t>(w) * h) return {};
    const bool exact = s - kExactAbove > kSimilarityEpsilon;
    GlyphList copy;
    const GlyphList& entries = CheckedEntries(reader.entries(), copy);
    Scanner scanner(entries, mask, w, h, exact, s);
    scanner.Run();
    return AssembleText(entries, scanner.placements(), separator, glyphs);
}

}  // namespace kelvane::engine
