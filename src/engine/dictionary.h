// Glyph dictionaries: the text format (one glyph per CR LF line,
// "pixels$text$left.right.count$height" or "...$W.H.w.h"), the enciphered
// file wrapping, and the ten process-wide slots that recognition reads.
//
// Entries are kept sorted by sortKey descending (outer width, outer height,
// set-pixel count), so recognition walks one group per outer size and finds
// candidates by halving. Each bitmap holds one byte per pixel.
//
// A slot's entries are a shared, immutable list: a load installs a new list
// and the old one lives on until the last recognition reading it has left,
// so nothing is freed under a running reader.
//
// Memory: per entry, its bitmap (a byte per pixel), the rows again as bits
// and a row order; about 0.6 KB for a 16 px glyph, 2.2 MB for 3755 glyphs.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::engine {

struct GlyphEntry {
    int outerWidth = 0;
    int outerHeight = 0;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    int pixelCount = 0;
    int leftPad = 0;
    int rightPad = 0;
    std::vector<std::uint8_t> bitmap;  // bitmapWidth x bitmapHeight, row-major, 0 or 1
    std::string text;                  // GBK
    std::int32_t sortKey = 0;
    // The bitmap again, each row as bits for word-wise comparison: column c
    // is bit c % 64 of word c / 64, (bitmapWidth + 63) / 64 words per row.
    std::vector<std::uint64_t> rowBits;
    // Rows from most to fewest set cells: the order in which a comparison
    // that cannot meet a placed glyph looks for mismatches first.
    std::vector<std::uint16_t> rowOrder;
    // The bitmap cut into four column strips: strip k covers the columns
    // [stripEdge[k], stripEdge[k + 1]) and has stripCells[k] set cells; a
    // window's cells under each strip bound the mismatches from below.
    std::array<int, 5> stripEdge{};
    std::array<int, 4> stripCells{};
    // Compared with a tolerance of one column (recognition.h): the entry
    // comes from a dictionary that carries kSubPixelMark.
    bool subPixel = false;
    // Runs of set cells along the rows: each run's ends may move by a column
    // between the shapes of one character.
    int horizontalRuns = 0;
    // For the tolerant comparison, each row with a column of margin on each
    // side (bit c + 1 is column c): the row, its cells with a set neighbour
    // on both sides (core) and the cells within one column of a set cell
    // (hull). Empty when the bitmap is wider than kSubPixelMaxWidth.
    std::vector<std::uint64_t> marginRows;
    std::vector<std::uint64_t> coreRows;
    std::vector<std::uint64_t> hullRows;
    // Core and hull cells of each column: with a window's cells per column
    // they bound the tolerant mismatches from below.
    std::vector<std::uint16_t> coreColumns;
    std::vector<std::uint16_t> hullColumns;
};

// Fills `rowBits`, `rowOrder`, the strips, the runs and the tolerant
// comparison's rows from `bitmap`.
void PackRows(GlyphEntry& entry);

// A dictionary line that asks for the tolerant comparison of every entry
// of its text: dictionaries learned from the screen carry it, since a
// renderer that places glyphs between pixels gives each character several
// shapes. It has fewer than four fields, so a reader that does not know it
// skips it like any other short line.
inline constexpr std::string_view kSubPixelMark = "#kelvane$sub-pixel";
// Bitmaps up to this wide keep their rows with margins in one word.
inline constexpr int kSubPixelMaxWidth = 62;

// Whether `text` holds the kSubPixelMark line.
bool HasSubPixelMark(std::string_view text);

using GlyphList = std::vector<GlyphEntry>;

// At most this many entries are kept per slot (entry numbers are 16-bit);
// later lines are skipped.
inline constexpr int kMaxEntries = 32767;

// At most this many distinct outer sizes are kept per slot: recognition
// scans the picture once per size. Lines of further sizes are skipped.
inline constexpr int kMaxGlyphSizes = 256;

// Dictionary files larger than this are not read.
inline constexpr std::size_t kMaxDictionaryFileBytes = 64u << 20;

// Parses a dictionary text into entries in sortKey order. Malformed lines
// are skipped one by one, and so are lines whose sizes could not be matched
// safely: outer sizes below 1, outer windows of 32768 pixels or more, a
// bitmap that does not fit its window, a negative set-pixel count, and a
// long-form pixel field shorter than w x h. Lines that would bring in an
// outer size beyond the first kMaxGlyphSizes are skipped too and counted in
// `overSizeLimit` when given.
GlyphList ParseDictionary(std::string_view text, int* overSizeLimit = nullptr);

// CRC-32 (reflected, polynomial EDB88320) of a dictionary text.
std::uint32_t DictionaryCrc(std::string_view text);

// The five marker bytes that open an enciphered dictionary file.
inline constexpr std::string_view kCipherMarker{"\xDD\xFF\xF3\xDE\xDD", 5};
// Appended to keys whose length is not a multiple of 4.
inline constexpr char kKeyFillByte = '0';

// The plain text of an enciphered file, or the data unchanged when the key
// is empty or the marker is missing.
std::string DecipherDictionary(std::string_view data, std::string_view key);
// The inverse: marker, enciphered length and text; what DecipherDictionary
// and SetDictionary read back with the same key.
std::string EncipherDictionary(std::string_view text, std::string_view key);

// A manual-reset event (signalled or not), as the slot guard needs it.
class ManualResetEvent {
  public:
    explicit ManualResetEvent(bool signalled) : signalled_(signalled) {}
    void Set();
    void Reset();
    // True when signalled within timeoutMs.
    bool Wait(int timeoutMs);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
};

struct DictionarySlot {
    std::shared_ptr<const GlyphList> entries = std::make_shared<const GlyphList>();
    ManualResetEvent slotFree{true};
    std::atomic<std::int32_t> readers{0};
    std::uint32_t loadedCrc = 0;
    // Lines the last load skipped for bringing in too many outer sizes.
    int linesOverSizeLimit = 0;
    // Guards the `entries` pointer itself: a load that gave up waiting for
    // readers swaps it while a late reader may be copying it.
    std::mutex entriesMutex;
};

inline constexpr int kDictionarySlots = 10;
inline constexpr int kSlotWaitMs = 5000;

using DictionarySlots = std::array<DictionarySlot, kDictionarySlots>;

// Parses `text` and replaces the slot's entries; always 1. An unchanged text
// (same CRC-32) is not parsed again.
int LoadDictionaryText(DictionarySlot& slot, std::string_view text);
void ClearDictionary(DictionarySlot& slot);

// Waits (up to 5000 ms) for a running load to end, counts the caller as a
// reader and hands out the entries it may read until LeaveSlot.
std::shared_ptr<const GlyphList> EnterSlot(DictionarySlot& slot);
void LeaveSlot(DictionarySlot& slot);

}  // namespace kelvane::engine
