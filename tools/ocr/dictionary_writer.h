// Dictionary lines from glyph cells: the outer window is the whole cell,
// leftPad and rightPad are its empty columns, and the bitmap spans the
// columns between them over the full cell height. Cells up to 11 rows high
// are written in the short form (columns of 11 pixels), taller ones in the
// long form "pixels$text$left.right.count$W.H.w.h".
#pragma once

#include <string>
#include <string_view>

#include "ocr/font_render.h"

namespace kelvane::ocr {

// The dictionary line (without CR LF) for `cell` standing for the GBK
// `text`; empty when the cell has no set pixel (such a glyph would match
// every empty window) or is wider than a dictionary entry may be.
std::string DictionaryLine(const GlyphCell& cell, std::string_view text);

}  // namespace kelvane::ocr
