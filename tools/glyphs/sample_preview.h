// The preview of a sample: the rectangle binarised as recognition sees it
// (foreground white on black), enlarged so single pixels show, with the box
// of each glyph the cut found and its character under it.
#pragma once

#include <QImage>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "glyphs/glyph_cut.h"

namespace kelvane::studio {

// Up to 4x, less for rectangles that would grow past about 1600 x 400.
int PreviewScale(int width, int height);

// `mask` is width x height (1 = foreground); `boxes` are in mask coordinates
// and `characters` name them in order (fewer names leave boxes unnamed).
QImage RenderPreview(const std::vector<std::uint8_t>& mask, int width, int height,
                     const std::vector<glyphs::GlyphBox>& boxes, const QStringList& characters);

}  // namespace kelvane::studio
