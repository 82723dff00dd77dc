// The shop's picture, laid out where the overlay reads the game:
//
//   cards        five cards at x 480 + 200 i .. +189, y 927..1075; each name
//                at (card x + 12, 1050), inside the shop strip x 400..1500,
//                y 900..1079, read with "#121"
//   level        "N级" at (444, 1050), inside the level band x 440..,
//                y 1045..1079, read with "#189"
//   item name    at (260, 700), inside the item region x 240..800,
//                y 530..900, read with "#123"
//
// Colours are chosen by their grey (blue 114 + green 587 + red 299, / 1000):
// background and card faces stay below 100, so no threshold sees them; card
// names have grey 169, so "#121" sees them and "#189" does not; the level is
// white (255). The level band lies inside the shop strip and on the names'
// row, so the strip reading also sees the level, as it would in the game: it
// reads "N级" to the left of the first card (x 444..~470 at 16 px, the first
// name starts at x 492), on the same line, so every name stays a run of
// whole glyphs and a search for names still finds them. The level reading, in
// turn, sees the white level only.
#pragma once

#include "ocr/bgr_picture.h"
#include "ocr/font_render.h"
#include "shop/shop_state.h"

namespace kelvane::shop {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;
inline constexpr int kCardLeft = 480;
inline constexpr int kCardStep = 200;
inline constexpr int kCardWidth = 190;
inline constexpr int kCardTop = 927;
inline constexpr int kCardBottom = 1075;
inline constexpr int kNameInset = 12;
inline constexpr int kNameTop = 1050;
inline constexpr int kLevelX = 444;
inline constexpr int kLevelTop = 1050;
inline constexpr int kItemX = 260;
inline constexpr int kItemTop = 700;

// The card under a point of the window, or -1.
int CardAt(int x, int y);

// Draws the whole 1920 x 1080 scene into `picture`.
void DrawScene(const ShopState& state, ocr::FontRenderer& font, ocr::BgrPicture& picture);

}  // namespace kelvane::shop
