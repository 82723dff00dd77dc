#include "shop/shop_scene.h"

#include <string>

namespace kelvane::shop {
namespace {

using ocr::Bgr;
using ocr::BgrPicture;

constexpr Bgr kBackground{28, 22, 18};       // grey 22
constexpr Bgr kStripBackground{40, 30, 24};  // grey 30
// Card borders by cost, all below grey 121.
constexpr Bgr kCostColours[] = {
    {110, 110, 110},  // 1: grey 110
    {60, 140, 40},    // 2: green, grey 100
    {200, 90, 50},    // 3: blue, grey 90
    {180, 50, 150},   // 4: purple, grey 94
    {10, 100, 150},   // 5: dark gold, grey 104
};

// Mono style.
constexpr Bgr kCardFace{70, 58, 50};        // grey 58
constexpr Bgr kNameColour{90, 170, 200};    // grey 169: "#121" yes, "#189" no
constexpr Bgr kLevelColour{255, 255, 255};  // grey 255
constexpr Bgr kItemColour{160, 220, 240};   // grey 219

// Game style: the level's plate spans x 440..478 (clear of the first card at
// 480), the item's panel reaches 10 px past the name.
constexpr int kLevelPlateLeft = 440;
constexpr int kLevelPlateRight = 478;
constexpr int kItemPanelMargin = 10;

void FillRect(BgrPicture& picture, int x1, int y1, int x2, int y2, Bgr colour) {
    picture.FillRect(x1, y1, x2, y2, colour);
}

// A slate colour of about the given grey (0..~240): a little bluer than grey.
Bgr Slate(int grey) {
    auto channel = [](int value) { return static_cast<std::uint8_t>(value < 0 ? 0 : value); };
    return {channel(grey + 18), channel(grey), channel(grey - 8)};
}

std::u32string Text(const std::string& utf8) {
    std::u32string text;
    if (!ocr::DecodeUtf8(utf8, text)) text.clear();
    return text;
}

// A line the game way, starting shift64 / 64 px right of x: its shadow at
// +1, +1, then the line, both blended.
void DrawGameText(ocr::FontRenderer& font, BgrPicture& picture, int x, int shift64, int top,
                  const std::u32string& text, Bgr colour) {
    font.DrawLineSubpixel(picture, (x + 1) * 64 + shift64, top + 1, text, kShadow);
    font.DrawLineSubpixel(picture, x * 64 + shift64, top, text, colour);
}

void DrawMono(const ShopState& state, ocr::FontRenderer& font, BgrPicture& picture) {
    for (int i = 0; i < kCardCount; ++i) {
        const std::string& name = state.cards[static_cast<std::size_t>(i)];
        if (name.empty()) continue;
        const int left = kCardLeft + i * kCardStep;
        FillRect(picture, left + kCardBorder, kCardTop + kCardBorder,
                 left + kCardWidth - 1 - kCardBorder, kCardBottom - kCardBorder, kCardFace);
        font.DrawLine(picture, left + kNameInset, kNameTop, Text(name), kNameColour);
    }
    if (state.level > 0) {
        font.DrawLine(picture, kLevelX, kLevelTop, Text(std::to_string(state.level) + "级"),
                      kLevelColour);
    }
    if (!state.item.empty())
        font.DrawLine(picture, kItemX, kItemTop, Text(state.item), kItemColour);
}

void DrawGame(const ShopState& state, ocr::FontRenderer& font, BgrPicture& picture) {
    const int faceTop = kCardTop + kCardBorder;
    const int faceBottom = kCardBottom - kCardBorder;
    for (int i = 0; i < kCardCount; ++i) {
        const auto card = static_cast<std::size_t>(i);
        if (state.cards[card].empty()) continue;
        const CardLook& look = state.looks[card];
        const int left = kCardLeft + i * kCardStep;
        for (int y = faceTop; y <= faceBottom; ++y) {
            const int grey = look.plateGrey + kPlateRise -
                             2 * kPlateRise * (y - faceTop) / (faceBottom - faceTop);
            FillRect(picture, left + kCardBorder, y, left + kCardWidth - 1 - kCardBorder, y,
                     Slate(grey));
        }
        DrawGameText(font, picture, left + look.nameInset, look.nameShift64, look.nameTop,
                     Text(state.cards[card]), kNameGold);
    }
    const int lineBottom = font.LineHeight();
    if (state.level > 0) {
        // The plate's grey steps with the level: 40..76.
        FillRect(picture, kLevelPlateLeft, kLevelTop - 3, kLevelPlateRight,
                 kLevelTop + lineBottom + 1, Slate(40 + state.level * 13 % 37));
        DrawGameText(font, picture, kLevelX, state.levelShift64, kLevelTop,
                     Text(std::to_string(state.level) + "级"), kLevelWhite);
    }
    if (!state.item.empty()) {
        // The panel's grey follows the name's bytes: 30..65.
        unsigned sum = 0;
        for (unsigned char c : state.item) sum += c;
        const std::u32string item = Text(state.item);
        const int itemRight = kItemX + (state.itemShift64 + font.LineWidthSubpixel(item) + 63) / 64;
        FillRect(picture, kItemX - kItemPanelMargin, kItemTop - kItemPanelMargin / 2,
                 itemRight + kItemPanelMargin, kItemTop + lineBottom + kItemPanelMargin / 2,
                 Slate(30 + static_cast<int>(sum % 36)));
        DrawGameText(font, picture, kItemX, state.itemShift64, kItemTop, item, kItemGold);
    }
}

}  // namespace

int CardAt(int x, int y) {
    if (y < kCardTop || y > kCardBottom || x < kCardLeft) return -1;
    const int card = (x - kCardLeft) / kCardStep;
    if (card >= kCardCount || x - kCardLeft - card * kCardStep >= kCardWidth) return -1;
    return card;
}

void DrawScene(const ShopState& state, ocr::FontRenderer& font, BgrPicture& picture,
               SceneStyle style) {
    picture = BgrPicture::Filled(kScreenWidth, kScreenHeight, kBackground);
    FillRect(picture, 400, 905, 1500, kScreenHeight - 1, kStripBackground);
    for (int i = 0; i < kCardCount; ++i) {
        const std::string& name = state.cards[static_cast<std::size_t>(i)];
        if (name.empty()) continue;
        const int left = kCardLeft + i * kCardStep;
        const int cost = CostOf(state, name);
        const Bgr border = kCostColours[(cost >= 1 && cost <= 5 ? cost : 1) - 1];
        FillRect(picture, left, kCardTop, left + kCardWidth - 1, kCardBottom, border);
    }
    if (style == SceneStyle::Mono) {
        DrawMono(state, font, picture);
    } else {
        DrawGame(state, font, picture);
    }
}

}  // namespace kelvane::shop
