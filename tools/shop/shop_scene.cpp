#include "shop/shop_scene.h"

#include <string>

namespace kelvane::shop {
namespace {

using ocr::Bgr;
using ocr::BgrPicture;

constexpr Bgr kBackground{28, 22, 18};       // grey 22
constexpr Bgr kStripBackground{40, 30, 24};  // grey 30
constexpr Bgr kCardFace{70, 58, 50};         // grey 58
constexpr Bgr kNameColour{90, 170, 200};     // grey 169: "#121" yes, "#189" no
constexpr Bgr kLevelColour{255, 255, 255};   // grey 255
constexpr Bgr kItemColour{160, 220, 240};    // grey 219
// Card borders by cost, all below grey 121.
constexpr Bgr kCostColours[] = {
    {110, 110, 110},  // 1: grey 110
    {60, 140, 40},    // 2: green, grey 100
    {200, 90, 50},    // 3: blue, grey 90
    {180, 50, 150},   // 4: purple, grey 94
    {10, 100, 150},   // 5: dark gold, grey 104
};

void FillRect(BgrPicture& picture, int x1, int y1, int x2, int y2, Bgr colour) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (picture.Contains(x, y)) picture.Set(x, y, colour);
        }
    }
}

void DrawText(ocr::FontRenderer& font, BgrPicture& picture, int x, int top, const std::string& utf8,
              Bgr colour) {
    std::u32string text;
    if (!ocr::DecodeUtf8(utf8, text)) return;
    font.DrawLine(picture, x, top, text, colour);
}

}  // namespace

int CardAt(int x, int y) {
    if (y < kCardTop || y > kCardBottom || x < kCardLeft) return -1;
    const int card = (x - kCardLeft) / kCardStep;
    if (card >= kCardCount || x - kCardLeft - card * kCardStep >= kCardWidth) return -1;
    return card;
}

void DrawScene(const ShopState& state, ocr::FontRenderer& font, BgrPicture& picture) {
    picture = BgrPicture::Filled(kScreenWidth, kScreenHeight, kBackground);
    FillRect(picture, 400, 905, 1500, kScreenHeight - 1, kStripBackground);
    for (int i = 0; i < kCardCount; ++i) {
        const std::string& name = state.cards[static_cast<std::size_t>(i)];
        if (name.empty()) continue;
        const int left = kCardLeft + i * kCardStep;
        const int cost = CostOf(state, name);
        const Bgr border = kCostColours[(cost >= 1 && cost <= 5 ? cost : 1) - 1];
        FillRect(picture, left, kCardTop, left + kCardWidth - 1, kCardBottom, border);
        FillRect(picture, left + 3, kCardTop + 3, left + kCardWidth - 4, kCardBottom - 3,
                 kCardFace);
        DrawText(font, picture, left + kNameInset, kNameTop, name, kNameColour);
    }
    if (state.level > 0) {
        DrawText(font, picture, kLevelX, kLevelTop, std::to_string(state.level) + "级",
                 kLevelColour);
    }
    if (!state.item.empty()) DrawText(font, picture, kItemX, kItemTop, state.item, kItemColour);
}

}  // namespace kelvane::shop
