// Finding the lines of text in a place the features read, without knowing
// what they say: the place is binarised with the feature's colour
// description, touching foreground pixels are grouped, groups beside each
// other on one line are merged, and what has the size of a line of names is
// kept. The width then tells how many characters the line holds: a Chinese
// character is about as wide as the line is high.
//
// Memory: the binarised place (a byte per pixel) and a label per pixel
// while groups are found. Speed: a few milliseconds for the shop strip.
#pragma once

#include <string_view>
#include <vector>

#include "engine/capture_buffer.h"
#include "glyphs/learning.h"

namespace kelvane::label {

// Lines lower or higher than this are no names.
inline constexpr int kMinLineHeight = 12;
inline constexpr int kMaxLineHeight = 40;
// A line is at least this many line heights wide.
inline constexpr double kMinLineWidthRatio = 0.6;
// Groups closer than this many line heights on one line form one line.
inline constexpr double kMaxGapRatio = 0.8;

struct TextLine {
    glyphs::Area box;  // the tight box of the line's foreground, picture coordinates
    int Width() const { return box.x2 - box.x1 + 1; }
    int Height() const { return box.y2 - box.y1 + 1; }
    // The line's width in line heights.
    double WidthInHeights() const { return static_cast<double>(Width()) / Height(); }
    // How many full-width characters that width holds.
    int Characters() const;
};

// The lines in `area` of `picture` (clipped to it) binarised with `colour`
// ("#N" or a colour list, GBK), left to right. The picture
// is left unchanged. Nothing for an area outside the picture.
std::vector<TextLine> FindTextLines(const engine::CaptureBuffer& picture, const glyphs::Area& area,
                                    std::string_view colour);

}  // namespace kelvane::label
