// Cutting a line of text into glyphs, guided by the text it shows.
//
// The foreground of a rectangle (a ForegroundMask, as recognition makes it)
// is cut into exactly as many glyphs as the text has characters. Columns
// without foreground separate pieces; the cut chooses which gaps end a
// character by the widths the text leads one to expect (a Chinese character
// is about one em wide, a digit or Latin letter about half of that), so
// characters whose strokes leave gaps inside (川, 小, 儿) stay whole, and
// where neighbours touch it splits them at the thinnest column near the
// expected place. Each glyph is the tight box of its columns' foreground.
//
// A text that does not match the picture is refused rather than cut into
// wrong glyphs: when a text one slip away (a character more or fewer, a
// Chinese character where a digit or letter is, or the reverse, two
// neighbours of different widths swapped) fits the foreground far better,
// or when a glyph is narrower than a Chinese character or wider than a
// digit can be at the line's height.
//
// Memory: a column profile and the cut's table, a few bytes per column and
// character. Speed: the cut is made once for the text and once for each
// slip, well under 1 ms for a 190 x 150 card.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::glyphs {

// A glyph's tight box, right and bottom included.
struct GlyphBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    friend bool operator==(const GlyphBox&, const GlyphBox&) = default;
};

// The characters of a GBK text, one string each, blanks (spaces, tabs and
// the ideographic space) left out. A lone lead byte at the end is a
// character of its own.
std::vector<std::string> SplitCharacters(std::string_view gbk);

// True when `gbk` is GBK throughout: single bytes below 0x80, or a lead byte
// 0x81..0xFE followed by a trail byte 0x40..0xFE other than 0x7F.
bool IsWellFormedGbk(std::string_view gbk);

// True for full-width punctuation and symbols (GBK rows A1 to A9): a
// character's advance with as little ink as a comma, so their glyphs'
// widths and heights say nothing of the text's classes, and their shapes
// at one size little of those at another.
bool IsFullWidthSymbol(std::string_view character);

// True when `text` holds a control character (0x00..0x1F or 0x7F). No text
// of the game holds one, and a zero byte ends what the engine reads of a
// dictionary.
bool HoldsControlCharacter(std::string_view text);

struct CutResult {
    std::vector<GlyphBox> boxes;  // one per character, left to right; empty on failure
    std::string error;            // one line, why no cut was possible
    bool Ok() const { return error.empty(); }
};

// Cuts the foreground of `mask` (width x height, 1 = foreground) into one
// box per character of `characters` (as SplitCharacters gives them), or
// says in one line why the text does not fit. Box coordinates are mask
// coordinates.
CutResult CutGlyphs(const std::vector<std::uint8_t>& mask, int width, int height,
                    const std::vector<std::string>& characters);

}  // namespace kelvane::glyphs
