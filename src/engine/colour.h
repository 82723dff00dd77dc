// Colour descriptions and binarisation: turns a captured picture into a
// ForegroundMask (one byte per pixel, 1 = foreground) by a grey threshold
// ("#N") or by a list of colours with tolerances ("RRGGBB-RRGGBB|...").
// The "#" forms change the picture in place (it becomes grey, then black and
// white); the colour-list form only reads it.
//
// Memory: the mask, a byte per pixel; the neighbourhood rules add a table
// of 8 bytes per pixel while they run. Speed: the fixed "#N" thresholds take
// one pass, four pixels at a time with SSE2 (about 0.1 ms for the shop strip).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/capture_buffer.h"

namespace kelvane::engine {

using ForegroundMask = std::vector<std::uint8_t>;

// A colour description as the features and tools give it (GBK text): "#N"
// or a colour list.
using ColourDescription = std::string_view;

// The percentage of the neighbourhood rules (-5, -6) used by recognition.
inline constexpr int kNeighbourhoodPercent = 5;

// What becomes of a picture after it is binarised: kept, it holds the
// thresholded picture of the "#" forms; dropped, nothing reads it again, and
// its pixels are left in any state.
enum class PictureAfter { kKept, kDropped };

ForegroundMask Binarize(CaptureBuffer& picture, ColourDescription colour, int invert);
// The same into `mask`, whose memory is reused (every cell is written).
void BinarizeInto(CaptureBuffer& picture, ColourDescription colour, int invert, PictureAfter after,
                  ForegroundMask& mask);

// grey = (blue * 114 + green * 587 + red * 299) / 1000 into byte 0, once.
void ToGrey(CaptureBuffer& picture);
// The "#N" rules; foreground pixels become 255,255,255, others 0,0,0.
void Threshold(CaptureBuffer& picture, int n, int percent);
// Every byte of the picture to its bitwise complement.
void Invert(CaptureBuffer& picture);

struct ColourItem {
    int red = 0;
    int green = 0;
    int blue = 0;
    int redTolerance = 0;
    int greenTolerance = 0;
    int blueTolerance = 0;
    friend bool operator==(const ColourItem&, const ColourItem&) = default;
};

// At most this many items of a colour list are used: binarising compares
// every pixel with every item. Further items are ignored.
inline constexpr std::size_t kMaxColourItems = 64;

// The colour-list form (GBK text): full-width characters to half-width,
// spaces removed, items split at "|", colour and tolerance at "-"; the first
// kMaxColourItems items.
std::vector<ColourItem> ParseColourList(std::string_view text);
// How many items the list holds, all counted.
std::size_t ColourItemCount(std::string_view text);

// atoi as the C library reads it, without its undefined overflow: leading
// blanks, optional sign, digits up to the first other character; values past
// the int range are clamped.
int ReadDecimal(std::string_view text);

}  // namespace kelvane::engine
