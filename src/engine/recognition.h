// Text recognition: places dictionary glyphs on the ForegroundMask of a
// picture by exact or fuzzy pixel comparison, larger outer sizes first, and
// joins the texts of the placed glyphs line by line, left to right.
//
// Similarity: at most 1e-7, above 1 by more than 1e-7, or NaN means 1.0; above
// 0.95 by more than 1e-7 selects exact matching, anything else fuzzy matching
// (the single-precision 0.95 of the features is 0.949999988, so fuzzy).
//
// Memory: per call, the mask, the claim map, a bit copy of the mask and the
// mask's cell sums (16 bits per pixel), about 4.2 bytes per picture pixel
// (0.85 MB for the 1101 x 180 shop strip), freed when the call ends.
// Speed (Release, shared 2-core machine, RecognizeText including the copy
// of the picture): shop strip 1101 x 180 with five 16 px names at 0.95,
// about 0.6 ms with a 300-glyph dictionary and 2.5-3.3 ms with the 3755
// glyphs of GB2312 level 1; item region 561 x 371, about 0.3 ms. With the
// tolerant comparison of a sub-pixel dictionary (80 learned glyphs, 18 px
// text at quarter-pixel phases), about 2.5 ms, and 45 ms with GB2312 merged
// in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/capture_buffer.h"
#include "engine/colour.h"
#include "engine/dictionary.h"

namespace kelvane::engine {

struct GlyphRecord {
    std::string text;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const GlyphRecord&, const GlyphRecord&) = default;
};

// At most this many glyphs are reported by one recognition.
inline constexpr int kMaxGlyphs = 3000;

// A run of entries with one outer size: entries[first, last).
struct GlyphGroup {
    int first = 0;
    int last = 0;
    int width = 0;
    int height = 0;
};

// The groups of sorted entries, larger outer sizes first. Windows smaller
// than 2 x 2 (1 x 1, 1 x 2, 2 x 1) are left out: a dot or a pair of pixels
// never identifies a character, and would be placed on every speck.
std::vector<GlyphGroup> FindGroups(const GlyphList& entries);

// counts[y * w + x] = foreground cells of the windowWidth x windowHeight
// window whose top-left cell is (x, y), for every window inside the mask.
void ComputeWindowCounts(const ForegroundMask& mask, int w, int h, int windowWidth,
                         int windowHeight, std::vector<std::int16_t>& counts);

// The recognition core over a held picture: binarises it (changing it for
// "#" forms), matches, and returns the text. Glyph records are in picture
// coordinates; `glyphs` is replaced only when something was recognised. A
// picture dropped afterwards need not hold the thresholded picture.
std::string RecognizePicture(DictionarySlot& slot, CaptureBuffer& picture, ColourDescription colour,
                             float similarity, std::string_view separator, int invert,
                             std::vector<GlyphRecord>* glyphs,
                             PictureAfter after = PictureAfter::kKept);

}  // namespace kelvane::engine
