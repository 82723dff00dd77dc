#include "ocr/dictionary_writer.h"

#include <vector>

namespace kelvane::ocr {

namespace {

constexpr int kShortFormRows = 11;
constexpr int kMaxOuterWidth = 255;
// Window counts and set-pixel counts are 16-bit in recognition.
constexpr int kMaxWindowPixels = 32767;

std::string Hex(const std::vector<std::uint8_t>& bits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve((bits.size() + 3) / 4);
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        int value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            value = (value << 1) | (i + k < bits.size() ? bits[i + k] : 0);
        }
        hex += kDigits[value];
    }
    return hex;
}

bool ColumnEmpty(const GlyphCell& cell, int x) {
    for (int y = 0; y < cell.height; ++y) {
        if (cell.At(x, y)) return false;
    }
    return true;
}

}  // namespace

std::string DictionaryLine(const GlyphCell& cell, std::string_view text) {
    const int count = cell.PixelCount();
    if (count == 0 || cell.width > kMaxOuterWidth || cell.height <= 0 ||
        cell.width * cell.height > kMaxWindowPixels) {
        return {};
    }
    int leftPad = 0;
    while (ColumnEmpty(cell, leftPad)) ++leftPad;
    int rightPad = 0;
    while (ColumnEmpty(cell, cell.width - 1 - rightPad)) ++rightPad;
    const int bitmapWidth = cell.width - leftPad - rightPad;

    std::vector<std::uint8_t> bits;
    const bool shortForm = cell.height <= kShortFormRows;
    if (shortForm) {
        for (int x = leftPad; x < leftPad + bitmapWidth; ++x) {
            for (int y = 0; y < kShortFormRows; ++y)
                bits.push_back(y < cell.height && cell.At(x, y));
        }
    } else {
        for (int y = 0; y < cell.height; ++y) {
            for (int x = leftPad; x < leftPad + bitmapWidth; ++x) bits.push_back(cell.At(x, y));
        }
    }

    std::string line = Hex(bits);
    line += '$';
    line += text;
    line += '$';
    line += std::to_string(leftPad) + '.' + std::to_string(rightPad) + '.' + std::to_string(count);
    line += '$';
    if (shortForm) {
        line += std::to_string(cell.height);
    } else {
        line += std::to_string(cell.width) + '.' + std::to_string(cell.height) + '.' +
                std::to_string(bitmapWidth) + '.' + std::to_string(cell.height);
    }
    return line;
}

}  // namespace kelvane::ocr
