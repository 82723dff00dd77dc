// The shop's picture, laid out where the overlay reads the game:
//
//   cards        five cards at x 480 + 200 i .. +189, y 927..1075, inside the
//                shop strip x 400..1500, y 900..1079, read with "#121"
//   level        "N级" at (444, 1050), inside the level band x 440..,
//                y 1045..1079, read with "#189"
//   item name    at (260, 700), inside the item region x 240..800,
//                y 530..900, read with "#123"
//
// Colours are chosen by their grey (blue 114 + green 587 + red 299, / 1000).
//
// The game style draws text as a game does: FreeType's grey levels blended
// over what lies below, at sub-pixel positions (DrawLineSubpixel in
// font_render.h), each line over a dark 1 px shadow (the same line drawn
// first at +1, +1). Every card has a look of its own (CardLook in
// shop_state.h): a plate whose grey runs from its base + 4 at the top to its
// base - 4 at the bottom, the base following the champion's cost (26, 35,
// 44, 53, 62 for costs 1 to 5) within 2 either way, and its name at x card +
// 6..24 plus 0..63/64 px, top 1046..1054. The level and the item name start
// 0..63/64 px right of their places, drawn anew with each level and item, so
// one character takes several shapes from shop to shop, as in a game that
// places its text between pixels. Names are gold (grey 185), the level
// white (255) on a small plate whose grey follows the level shown, the item
// name pale gold (219) on a panel whose grey follows the name. Every plate, border,
// background and shadow stays below grey 121, so "#121" and "#123" see the
// text alone; blending only darkens the text, so "#189" never sees a name and
// always sees the level's full pixels. Plates vary little within a cost, as a
// game's card art does; what a learned dictionary must cover is mostly the
// phases (bench/learning).
//
// The mono style is the picture mkdict dictionaries read exactly: the same
// font in FreeType's monochrome, names (grey 169) at (card x + 12, 1050) on
// flat card faces (grey 58), the level and item name in their colours,
// without shadows or plates.
//
// In both styles the level band lies inside the shop strip and on the names'
// rows, so the strip reading also sees the level, as it would in the game: it
// reads "N级" left of the first card (x 444..~470 at 16 px; the first name
// starts at x 486 or later), on the same line, so every name stays a run of
// whole glyphs and a search for names still finds them. The level reading,
// in turn, sees the white level only.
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
inline constexpr int kCardBorder = 3;
inline constexpr int kNameInset = 12;  // mono style
inline constexpr int kNameTop = 1050;  // mono style
inline constexpr int kLevelX = 444;
inline constexpr int kLevelTop = 1050;
inline constexpr int kItemX = 260;
inline constexpr int kItemTop = 700;
// A plate's grey runs from its base + kPlateRise (top) to base - kPlateRise.
inline constexpr int kPlateRise = 4;

// Text colours of the game style.
inline constexpr ocr::Bgr kNameGold{60, 185, 235};     // grey 185
inline constexpr ocr::Bgr kLevelWhite{255, 255, 255};  // grey 255
inline constexpr ocr::Bgr kItemGold{160, 220, 240};    // grey 219
inline constexpr ocr::Bgr kShadow{8, 10, 14};          // grey 10

enum class SceneStyle { Game, Mono };

// The card under a point of the window, or -1.
int CardAt(int x, int y);

// Draws the whole 1920 x 1080 scene into `picture`; the game style draws
// each card with its look from `state`, the mono style ignores looks.
void DrawScene(const ShopState& state, ocr::FontRenderer& font, ocr::BgrPicture& picture,
               SceneStyle style);

}  // namespace kelvane::shop
