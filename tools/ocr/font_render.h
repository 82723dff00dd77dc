// Monochrome glyph rendering with FreeType, shared by dictionary making
// (mkdict) and by everything that draws text a dictionary must read back
// (the practice shop, tests, benchmarks), and the grey-level, sub-pixel
// rendering a game draws its text with.
//
// Every character occupies a uniform cell: as wide as its pen advance, as
// tall as the font's line box (ascender - descender at the pixel size). The
// monochrome bitmap sits at its bearing from the pen and the baseline and is
// clipped to the cell. A drawn line is its cells side by side, so a dictionary
// made of the same cells matches the line pixel for pixel: recognition
// compares from the top row of the glyph window and counts the whole window,
// and a full-height cell makes both equal the glyph's own pixels.
//
// Sub-pixel lines (DrawLineSubpixel) are what a game shows: drawn the way
// web engines and games that scale their interface draw, with no cells. The
// pen starts at a position in 1/64 px and moves on by each glyph's natural
// (unhinted, unrounded) advance; each glyph's origin is rounded to a quarter
// pixel, as a renderer's glyph cache keeps four phases, its unhinted outline
// moved by that fraction and rendered in FreeType's grey levels, each the
// coverage of its pixel, which blends the colour over what the picture holds.
// So one character comes out in up to four shapes, by where its line starts.
// They are not what a dictionary made by mkdict matches.
//
// Memory: one FreeType face, plus a cache of the cells drawn so far (advance
// x line height bytes each, about 320 bytes at 16 px) and of the sub-pixel
// glyphs (their coverage, about 300 bytes at 16 px, per phase drawn).
// Speed: the 3755 cells of GB2312 level 1 at 16 px, with their dictionary
// lines, in about 80 ms of CPU time (Release; bench/engine).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/bgr_picture.h"

namespace kelvane::ocr {

struct GlyphCell {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width x height, row-major, 0 or 1

    int PixelCount() const;
    bool At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] != 0; }
};

class FontRenderer {
  public:
    // Opens face 0 of `fontPath` at `pixelSize` pixels; nullptr with a
    // one-line reason in `error` when the font cannot be used.
    static std::unique_ptr<FontRenderer> Open(const std::string& fontPath, int pixelSize,
                                              std::string& error);
    ~FontRenderer();
    FontRenderer(const FontRenderer&) = delete;
    FontRenderer& operator=(const FontRenderer&) = delete;

    int PixelSize() const;
    // Rows from the top of a cell to the baseline.
    int Ascender() const;
    // Height of every cell.
    int LineHeight() const;

    bool HasGlyph(char32_t codePoint) const;
    // The cell of one character; false when the font has no glyph for it.
    bool RenderCell(char32_t codePoint, GlyphCell& cell);

    // Width of a line in pixels: the sum of its cells' widths.
    int LineWidth(std::u32string_view text);
    // Paints the set pixels of the line's cells in `colour`, the first cell's
    // top-left corner at (x, top), clipped to the picture. Characters the
    // font lacks take the font's missing-glyph cell. Returns the x after the
    // line.
    int DrawLine(BgrPicture& picture, int x, int top, std::u32string_view text, Bgr colour);
    // Width of a sub-pixel line in 1/64 px: the sum of its glyphs' natural
    // advances.
    int LineWidthSubpixel(std::u32string_view text);
    // Draws a sub-pixel line, the pen starting at x64 / 64 px and the line's
    // top (the cells' top) at `top`: each glyph pixel becomes
    // below * (1 - a) + colour * a, a its coverage (0..1), clipped to the
    // picture. Characters the font lacks take the font's missing-glyph box.
    // Returns the pen after the line, in 1/64 px.
    int DrawLineSubpixel(BgrPicture& picture, int x64, int top, std::u32string_view text,
                         Bgr colour);

  private:
    struct Face;
    struct SubpixelGlyph;
    explicit FontRenderer(std::unique_ptr<Face> face);
    const GlyphCell& CachedCell(char32_t codePoint);
    int NaturalAdvance(char32_t codePoint);
    const SubpixelGlyph& CachedSubpixel(char32_t codePoint, int phase64);

    std::unique_ptr<Face> face_;
};

// UTF-8 to code points; false when the text is not valid UTF-8.
bool DecodeUtf8(std::string_view utf8, std::u32string& out);
// GBK (the program's text) to code points; false when not convertible.
bool DecodeGbk(std::string_view gbk, std::u32string& out);
// One code point as UTF-8.
std::string EncodeUtf8(char32_t codePoint);

}  // namespace kelvane::ocr
