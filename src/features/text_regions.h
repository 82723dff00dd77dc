// The places of the game's window whose text the features read, with the
// colour description each is read with. Rectangles are as the screen kit
// takes them: right and bottom included, and an x2 or y2 before x1 or y1
// reaches to the last column or row of the window. The glyph studio offers
// the same places, so that samples are learned where the overlay reads.
#pragma once

namespace kelvane::features {

struct TextRegion {
    int x1;
    int y1;
    int x2;
    int y2;
    const char* colour;
};

// The champion names on the shop cards, along the bottom of the window.
inline constexpr TextRegion kShopNames{400, 900, 1500, 500, "#121"};
// The level "3级".."9级" under the shop.
inline constexpr TextRegion kLevelBand{440, 1045, 35, 35, "#189"};
// The item name of an item's tooltip.
inline constexpr TextRegion kItemName{240, 530, 800, 900, "#123"};

}  // namespace kelvane::features
