// What the dictionary being made reads in a rectangle, as the overlay would
// read it: the book's text in a dictionary slot of its own, recognition on a
// copy of the rectangle's pixels at the features' similarity.
#pragma once

#include <string>
#include <string_view>

#include "engine/capture_buffer.h"
#include "engine/dictionary.h"
#include "glyphs/learning.h"

namespace kelvane::studio {

inline constexpr float kReadSimilarity = 0.95f;

class LiveReader {
  public:
    // The text read (GBK), lines joined without a separator as the features
    // join them. `area` must lie inside the picture (ClipArea).
    std::string Read(const glyphs::GlyphBook& book, const engine::CaptureBuffer& picture,
                     const glyphs::Area& area, std::string_view colour, int invert);

  private:
    // A load of an unchanged text is skipped by the slot (same CRC-32).
    engine::DictionarySlot slot_;
};

}  // namespace kelvane::studio
