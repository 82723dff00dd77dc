#include "label/painted_shop.h"

namespace kelvane::testing {

namespace {

constexpr int kPixelSize = 18;
// Grey 178: above the shop's threshold (121), below the level's (189).
constexpr unsigned kNameColour = 0xE0B048;

}  // namespace

const ShopText* PaintedShop::TextAt(const glyphs::Area& box) const {
    const int middleX = (box.x1 + box.x2) / 2;
    const int middleY = (box.y1 + box.y2) / 2;
    for (const ShopText& text : texts) {
        if (middleX >= text.x1 && middleX <= text.x2 && middleY >= text.top &&
            middleY <= text.bottom) {
            return &text;
        }
    }
    return nullptr;
}

PaintedShop PaintShop(const std::vector<std::string>& cards, int level, const std::string& item,
                      int seed, bool subPixel) {
    PaintedShop shop;
    auto draw = [&](const std::string& utf8, int x, int top, unsigned rgb, double phase) {
        const auto advances =
            shop.picture.Text({utf8, x, top, rgb, true, phase, subPixel}, kPixelSize);
        shop.texts.push_back(
            {utf8, advances.front().first, advances.back().second, top, top + kPixelSize});
    };
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
        const int left = 480 + 200 * i;
        const int shift = (seed * 7 + i * 5) % 9;
        shop.picture.Plate(left, 927, left + 189, 1075, 40 + shift * 4, 30 + shift * 2);
        if (cards[i].empty()) continue;
        draw(cards[i], left + 12 + shift, 1038 + (shift % 4), kNameColour, (shift % 4) * 0.25);
    }
    if (level > 0) draw(std::to_string(level) + "级", 443, 1052, 0xFFFFFF, (seed % 4) * 0.25);
    if (!item.empty()) {
        shop.picture.Plate(250, 600, 700, 760, 30, 22);
        draw(item, 270 + seed % 5, 640 + seed % 3, 0xF0D080, ((seed + 1) % 4) * 0.25);
    }
    return shop;
}

}  // namespace kelvane::testing
