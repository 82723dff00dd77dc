// Locating names in recognised text: the first listed name present wins,
// and its position is the top-left corner of its first glyph record.
#pragma once

#include <string_view>
#include <vector>

#include "engine/recognition.h"

namespace kelvane::engine {

struct NameMatch {
    int x = -1;
    int y = -1;
    int index = -1;  // 1-based position of the name in the names text
};

// `names` is split at "|" (empty inner names kept, an empty last one
// dropped). A name counts only where its occurrence starts at a whole glyph
// record. Returns false (and -1 positions) when no name counts.
bool LocateName(std::string_view text, const std::vector<GlyphRecord>& glyphs,
                std::string_view names, NameMatch& match);

}  // namespace kelvane::engine
