// A whole window of a game's shop drawn by Qt's painter in another font
// than the practice shop's: five card plates along the bottom with their
// names (an empty name is a sold card: its plate stays empty), the level
// in white beside them and an item name above, at the places the features
// read, each a few pixels off its neighbours and, on request, at quarter-
// pixel phases.
#pragma once

#include <string>
#include <vector>

#include "glyphs/learning.h"
#include "glyphs/painted_text.h"

namespace kelvane::testing {

struct ShopText {
    std::string utf8;
    int x1 = 0;  // the advances of its first and last character
    int x2 = 0;
    int top = 0;  // the line box
    int bottom = 0;
};

struct PaintedShop {
    PaintedPicture picture{1920, 1080};
    std::vector<ShopText> texts;  // every text drawn

    // The text whose line `box` lies on; null for none.
    const ShopText* TextAt(const glyphs::Area& box) const;
};

// `seed` moves the names and the plates' brightness.
PaintedShop PaintShop(const std::vector<std::string>& cards, int level, const std::string& item,
                      int seed, bool subPixel = false);

}  // namespace kelvane::testing
