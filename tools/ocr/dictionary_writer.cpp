#include "ocr/dictionary_writer.h"

#include <vector>

#include "glyphs/learning.h"

namespace kelvane::ocr {

namespace {

bool ColumnEmpty(const GlyphCell& cell, int x) {
    for (int y = 0; y < cell.height; ++y) {
        if (cell.At(x, y)) return false;
    }
    return true;
}

}  // namespace

std::string DictionaryLine(const GlyphCell& cell, std::string_view text) {
    if (cell.PixelCount() == 0 || cell.width <= 0 || cell.height <= 0) return {};
    int leftPad = 0;
    while (ColumnEmpty(cell, leftPad)) ++leftPad;
    int rightPad = 0;
    while (ColumnEmpty(cell, cell.width - 1 - rightPad)) ++rightPad;
    const int bitmapWidth = cell.width - leftPad - rightPad;
    std::vector<std::uint8_t> bitmap;
    bitmap.reserve(static_cast<std::size_t>(bitmapWidth) * cell.height);
    for (int y = 0; y < cell.height; ++y) {
        for (int x = leftPad; x < leftPad + bitmapWidth; ++x) bitmap.push_back(cell.At(x, y));
    }
    return glyphs::EntryLine(text, bitmap, bitmapWidth, cell.height, leftPad, rightPad);
}

}  // namespace kelvane::ocr
