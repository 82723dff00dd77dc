#include "engine/dictionary.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include "engine/colour.h"

namespace kelvane::engine {
namespace {

constexpr int kShortFormRows = 11;
constexpr std::int64_t kMaxWindowPixels = 32767;
constexpr int kMaxPixelCount = 32767;
constexpr int kReaderPollMs = 10;

// Every piece between separators, empty ones included.
std::vector<std::string_view> Pieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The pixel field as 0/1 pixels, four per byte, most significant bit first.
std::vector<std::uint8_t> ExpandPixels(std::string_view field) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(field.size() * 4);
    for (const char ch : field) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c == 'X') continue;
        const int value = (c <= 0x3C ? c - 48 : c - 55) & 0x0F;
        for (int bit = 3; bit >= 0; --bit)
            pixels.push_back(static_cast<std::uint8_t>(value >> bit & 1));
    }
    return pixels;
}

std::int32_t SortKey(int outerWidth, int outerHeight, int pixelCount) {
    const std::uint32_t key = (static_cast<std::uint32_t>(outerWidth) & 0xFF) << 24 |
                              (static_cast<std::uint32_t>(outerHeight) & 0xFF) << 16 |
                              (static_cast<std::uint32_t>(pixelCount) & 0xFFFF);
    return static_cast<std::int32_t>(key);
}

// Sizes that matching can read without leaving the glyph window and that fit
// the 16-bit counters of recognition.
bool SizesAreSafe(std::int64_t outerWidth, std::int64_t outerHeight, std::int64_t bitmapWidth,
                  std::int64_t bitmapHeight, std::int64_t leftPad) {
    if (outerWidth < 1 || outerWidth > 255 || outerHeight < 1) return false;
    if (outerWidth * outerHeight > kMaxWindowPixels) return false;
    if (bitmapWidth < 0 || bitmapHeight < 0 || leftPad < 0) return false;
    return leftPad + bitmapWidth <= outerWidth && bitmapHeight <= outerHeight;
}

bool ParseLine(std::string_view line, GlyphEntry& entry) {
    const std::vector<std::string_view> fields = Pieces(line, '$');
    if (fields.size() < 4) return false;
    const std::vector<std::string_view> counts = Pieces(fields[2], '.');
    if (counts.size() < 3) return false;
    const std::int64_t leftPad = ReadDecimal(counts[0]);
    const std::int64_t rightPad = ReadDecimal(counts[1]);
    const int pixelCount = ReadDecimal(counts[2]);
    if (pixelCount < 0 || pixelCount > kMaxPixelCount) return false;

    const std::vector<std::string_view> sizes = Pieces(fields[3], '.');
    std::vector<std::uint8_t> pixels = ExpandPixels(fields[0]);
    std::int64_t outerWidth = 0;
    std::int64_t outerHeight = 0;
    std::int64_t bitmapWidth = 0;
    std::int64_t bitmapHeight = 0;
    if (sizes.size() < 4) {
        outerHeight = ReadDecimal(fields[3]);
        bitmapWidth = static_cast<std::int64_t>(pixels.size() / kShortFormRows);
        bitmapHeight = std::min<std::int64_t>(outerHeight, kShortFormRows);
        outerWidth = bitmapWidth + leftPad + rightPad;
        if (!SizesAreSafe(outerWidth, outerHeight, bitmapWidth, bitmapHeight, leftPad))
            return false;
        entry.bitmap.resize(static_cast<std::size_t>(bitmapWidth * bitmapHeight));
        for (std::int64_t r = 0; r < bitmapHeight; ++r) {
            for (std::int64_t c = 0; c < bitmapWidth; ++c) {
                entry.bitmap[r * bitmapWidth + c] = pixels[c * kShortFormRows + r];
            }
        }
    } else {
        outerWidth = ReadDecimal(sizes[0]);
        outerHeight = ReadDecimal(sizes[1]);
        bitmapWidth = ReadDecimal(sizes[2]);
        bitmapHeight = ReadDecimal(sizes[3]);
        if (!SizesAreSafe(outerWidth, outerHeight, bitmapWidth, bitmapHeight, leftPad))
            return false;
        const auto cells = static_cast<std::size_t>(bitmapWidth * bitmapHeight);
        if (pixels.size() < cells) return false;
        pixels.resize(cells);
        entry.bitmap = std::move(pixels);
    }
    entry.outerWidth = static_cast<int>(outerWidth);
    entry.outerHeight = static_cast<int>(outerHeight);
    entry.bitmapWidth = static_cast<int>(bitmapWidth);
    entry.bitmapHeight = static_cast<int>(bitmapHeight);
    entry.pixelCount = pixelCount;
    entry.leftPad = static_cast<int>(leftPad);
    entry.rightPad = static_cast<int>(std::clamp<std::int64_t>(rightPad, INT32_MIN, INT32_MAX));
    entry.text = std::string(fields[1]);
    entry.sortKey = SortKey(entry.outerWidth, entry.outerHeight, entry.pixelCount);
    PackRows(entry);
    return true;
}

std::uint32_t ReadWord(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// XORs the words from offset 5 on with the key sequence K0..K(m-1), then
// K0, K0, K1..K(m-1) over and over. Its own inverse.
void ApplyKey(std::string& data, std::string_view key) {
    std::string padded(key);
    while (padded.size() % 4 != 0) padded.push_back(kKeyFillByte);
    const std::size_t m = padded.size() / 4;
    std::vector<std::uint32_t> words(m);
    for (std::size_t k = 0; k < m; ++k) {
        words[k] = ReadWord(reinterpret_cast<const std::uint8_t*>(padded.data()) + k * 4);
    }
    const std::int64_t n = static_cast<std::int64_t>(data.size() / 4) - 1;
    auto* bytes = reinterpret_cast<std::uint8_t*>(data.data());
    for (std::int64_t i = 1; i <= n; ++i) {
        const auto position = static_cast<std::size_t>(i - 1);
        std::uint32_t keyWord;
        if (position < m) {
            keyWord = words[position];
        } else {
            const std::size_t inBlock = (position - m) % (m + 1);
            keyWord = words[inBlock == 0 ? 0 : inBlock - 1];
        }
        const std::size_t offset = 5 + 4 * position;
        for (std::size_t b = 0; b < 4 && offset + b < data.size(); ++b) {
            bytes[offset + b] ^= static_cast<std::uint8_t>(keyWord >> (8 * b));
        }
    }
}

void WaitForReaders(DictionarySlot& slot) {
    const auto start = std::chrono::steady_clock::now();
    while (slot.readers.load() >= 1) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kSlotWaitMs)) {
            slot.readers.exchange(0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kReaderPollMs));
    }
}

void Install(DictionarySlot& slot, std::shared_ptr<const GlyphList> entries, std::uint32_t crc,
             int overSizeLimit) {
    std::shared_ptr<const GlyphList> old;
    {
        std::lock_guard lock(slot.entriesMutex);
        old = std::exchange(slot.entries, std::move(entries));
        slot.loadedCrc = crc;
        slot.linesOverSizeLimit = overSizeLimit;
    }
    // `old` is freed here unless a reader still holds it.
}

void PackMarginRows(GlyphEntry& entry) {
    const int width = entry.bitmapWidth;
    entry.horizontalRuns = 0;
    for (int r = 0; r < entry.bitmapHeight; ++r) {
        const std::uint8_t* row = entry.bitmap.data() + static_cast<std::size_t>(r) * width;
        for (int c = 0; c < width; ++c) {
            entry.horizontalRuns += row[c] != 0 && (c == 0 || row[c - 1] == 0);
        }
    }
    entry.marginRows.clear();
    entry.coreRows.clear();
    entry.hullRows.clear();
    entry.coreColumns.assign(static_cast<std::size_t>(width), 0);
    entry.hullColumns.assign(static_cast<std::size_t>(width), 0);
    if (width > kSubPixelMaxWidth) return;
    const std::uint64_t inside = ((std::uint64_t{1} << width) - 1) << 1;
    for (int r = 0; r < entry.bitmapHeight; ++r) {
        const std::uint64_t row = width == 0 ? 0 : entry.rowBits[r] << 1;
        const std::uint64_t core = row & row << 1 & row >> 1;
        const std::uint64_t hull = (row | row << 1 | row >> 1) & inside;
        entry.marginRows.push_back(row);
        entry.coreRows.push_back(core);
        entry.hullRows.push_back(hull);
        for (int c = 0; c < width; ++c) {
            entry.coreColumns[c] =
                static_cast<std::uint16_t>(entry.coreColumns[c] + (core >> (c + 1) & 1));
            entry.hullColumns[c] =
                static_cast<std::uint16_t>(entry.hullColumns[c] + (hull >> (c + 1) & 1));
        }
    }
}

}  // namespace

bool HasSubPixelMark(std::string_view text) {
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (text.substr(start, end - start) == kSubPixelMark) return true;
        start = end + 2;
    }
    return false;
}

void PackRows(GlyphEntry& entry) {
    const std::size_t words = (static_cast<std::size_t>(entry.bitmapWidth) + 63) / 64;
    entry.rowBits.assign(words * entry.bitmapHeight, 0);
    for (int r = 0; r < entry.bitmapHeight; ++r) {
        for (int c = 0; c < entry.bitmapWidth; ++c) {
            if (entry.bitmap[static_cast<std::size_t>(r) * entry.bitmapWidth + c] != 0) {
                entry.rowBits[r * words + c / 64] |= std::uint64_t{1} << (c % 64);
            }
        }
    }
    std::vector<int> rowCounts(entry.bitmapHeight, 0);
    for (int r = 0; r < entry.bitmapHeight; ++r) {
        for (int c = 0; c < entry.bitmapWidth; ++c) {
            rowCounts[r] += entry.bitmap[static_cast<std::size_t>(r) * entry.bitmapWidth + c];
        }
    }
    for (int k = 0; k <= 4; ++k) entry.stripEdge[k] = entry.bitmapWidth * k / 4;
    for (int k = 0; k < 4; ++k) {
        entry.stripCells[k] = 0;
        for (int r = 0; r < entry.bitmapHeight; ++r) {
            for (int c = entry.stripEdge[k]; c < entry.stripEdge[k + 1]; ++c) {
                entry.stripCells[k] +=
                    entry.bitmap[static_cast<std::size_t>(r) * entry.bitmapWidth + c];
            }
        }
    }
    entry.rowOrder.resize(entry.bitmapHeight);
    for (int r = 0; r < entry.bitmapHeight; ++r) entry.rowOrder[r] = static_cast<std::uint16_t>(r);
    std::stable_sort(entry.rowOrder.begin(), entry.rowOrder.end(),
                     [&](std::uint16_t a, std::uint16_t b) { return rowCounts[a] > rowCounts[b]; });
    PackMarginRows(entry);
}

GlyphList ParseDictionary(std::string_view text, int* overSizeLimit) {
    GlyphList entries;
    const bool subPixel = HasSubPixelMark(text);
    std::set<std::pair<int, int>> sizes;
    int skipped = 0;
    std::size_t start = 0;
    while (start <= text.size() && entries.size() < static_cast<std::size_t>(kMaxEntries)) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        GlyphEntry entry;
        if (ParseLine(text.substr(start, end - start), entry)) {
            entry.subPixel = subPixel;
            const std::pair<int, int> size{entry.outerWidth, entry.outerHeight};
            if (sizes.size() < static_cast<std::size_t>(kMaxGlyphSizes) || sizes.count(size) != 0) {
                sizes.insert(size);
                entries.push_back(std::move(entry));
            } else {
                ++skipped;
            }
        }
        start = end + 2;
    }
    if (overSizeLimit != nullptr) *overSizeLimit = skipped;
    // Descending keys; equal keys keep the order of their lines.
    std::stable_sort(entries.begin(), entries.end(), [](const GlyphEntry& a, const GlyphEntry& b) {
        return a.sortKey > b.sortKey;
    });
    return entries;
}

std::uint32_t DictionaryCrc(std::string_view text) {
    const uLong crc = crc32_z(0L, Z_NULL, 0);
    return static_cast<std::uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

std::string DecipherDictionary(std::string_view data, std::string_view key) {
    if (key.empty() || !data.starts_with(kCipherMarker)) return std::string(data);
    std::string plain(data);
    ApplyKey(plain, key);
    if (plain.size() <= 9) return {};
    const auto length = static_cast<std::int32_t>(
        ReadWord(reinterpret_cast<const std::uint8_t*>(plain.data()) + 5));
    if (length <= 0) return {};
    return plain.substr(9, static_cast<std::size_t>(length));
}

std::string EncipherDictionary(std::string_view text, std::string_view key) {
    if (key.empty()) return std::string(text);
    std::string data(kCipherMarker);
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    for (int b = 0; b < 4; ++b) data.push_back(static_cast<char>(length >> (8 * b) & 0xFF));
    data.append(text.substr(0, length));
    // Fill so that the last word ends with the data and nothing stays plain.
    while (data.size() % 4 != 1) data.push_back('\0');
    ApplyKey(data, key);
    return data;
}

void ManualResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool ManualResetEvent::Wait(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                             [this] { return signalled_; });
}

int LoadDictionaryText(DictionarySlot& slot, std::string_view text) {
    slot.slotFree.Wait(kSlotWaitMs);
    slot.slotFree.Reset();
    const std::uint32_t crc = DictionaryCrc(text);
    std::uint32_t loadedCrc;
    {
        std::lock_guard lock(slot.entriesMutex);
        loadedCrc = slot.loadedCrc;
    }
    if (crc == loadedCrc) {
        slot.slotFree.Set();
        return 1;
    }
    int overSizeLimit = 0;
    auto entries = std::make_shared<const GlyphList>(ParseDictionary(text, &overSizeLimit));
    WaitForReaders(slot);
    Install(slot, std::move(entries), crc, overSizeLimit);
    slot.slotFree.Set();
    return 1;
}

void ClearDictionary(DictionarySlot& slot) {
    slot.slotFree.Wait(kSlotWaitMs);
    WaitForReaders(slot);
    slot.slotFree.Reset();
    Install(slot, std::make_shared<const GlyphList>(), 0, 0);
    slot.slotFree.Set();
}

std::shared_ptr<const GlyphList> EnterSlot(DictionarySlot& slot) {
    if (!slot.slotFree.Wait(kSlotWaitMs)) slot.slotFree.Set();
    slot.readers.fetch_add(1);
    std::lock_guard lock(slot.entriesMutex);
    return slot.entries;
}

void LeaveSlot(DictionarySlot& slot) {
    slot.readers.fetch_sub(1);
}

}  // namespace kelvane::engine
