// Makes the held pictures of the game's three reading places and the sample
// dictionary they are read with, all drawn by the glyph renderer at 16 px
// from fonts-wqy-microhei; and a shop strip of the practice shop's game
// style, its text between pixels, with a dictionary learned from other
// shops of the same names whose names stand at other quarter pixels. Held,
// so that the engine is checked against fixed files whatever FreeType
// version a machine has.
//
//   cmake --build <build> --target make_held_pictures
//   <build>/tests/tools/make_held_pictures tests/data
#include <cstdio>
#include <iostream>
#include <random>
#include <string>

#include "glyphs/learning.h"
#include "ocr/dictionary_writer.h"
#include "ocr/font_render.h"
#include "ocr/png_io.h"
#include "shop/shop_scene.h"
#include "text/gbk.h"

namespace {

using kelvane::ocr::Bgr;
using kelvane::ocr::BgrPicture;
using kelvane::ocr::FontRenderer;

std::u32string Chars(const std::string& utf8) {
    std::u32string out;
    kelvane::ocr::DecodeUtf8(utf8, out);
    return out;
}

bool Save(const std::string& folder, const std::string& name, const BgrPicture& picture) {
    std::string error;
    if (!kelvane::ocr::WritePng(folder + "/" + name, picture, error)) {
        std::cerr << error << '\n';
        return false;
    }
    return true;
}

bool SaveText(const std::string& path, const std::string& text) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fclose(out) == 0;
}

// The practice shop's game style: a dictionary learned from the cards of
// four shops of five names, each name at the quarters 0 and 2 of a pixel
// (two shops each), and the strip x 400..1500, y 900..1079 of a fifth shop
// of the same names in another order, at the quarters 1 and 3 that were
// never learned.
bool SaveSubpixelShop(const std::string& folder, FontRenderer& font) {
    namespace shop = kelvane::shop;
    const std::string names[shop::kCardCount] = {"赤焰", "青岚", "墨鸦", "石卫", "白狐"};
    shop::ShopState state;
    if (auto roster = kelvane::shop::ReadRoster(KELVANE_SOURCE_DIR "/sample/roster.txt")) {
        state.roster = std::move(*roster);
    }
    std::mt19937 random(19);
    auto draw = [&](int first, const int quarters[shop::kCardCount]) {
        for (int card = 0; card < shop::kCardCount; ++card) {
            const auto i = static_cast<std::size_t>(card);
            state.cards[i] = names[(first + card) % shop::kCardCount];
            state.looks[i] = shop::PickLook(random, shop::CostOf(state, state.cards[i]));
            state.looks[i].nameShift64 = 16 * quarters[card];
        }
        BgrPicture picture;
        shop::DrawScene(state, font, picture, shop::SceneStyle::Game);
        kelvane::engine::CaptureBuffer buffer;
        buffer.Hold(std::move(picture.pixels), picture.width, picture.height);
        return buffer;
    };

    kelvane::glyphs::GlyphBook book;
    const int learned[4][shop::kCardCount] = {
        {0, 2, 0, 2, 0}, {2, 0, 2, 0, 2}, {0, 0, 2, 2, 0}, {2, 2, 0, 0, 2}};
    for (int k = 0; k < 4; ++k) {
        const kelvane::engine::CaptureBuffer picture = draw(k, learned[k]);
        for (int card = 0; card < shop::kCardCount; ++card) {
            const int left = shop::kCardLeft + card * shop::kCardStep;
            const auto cut = kelvane::glyphs::CutSample(
                picture, {left, shop::kCardTop, left + shop::kCardWidth - 1, shop::kCardBottom},
                "#121", 0, kelvane::text::Gbk(names[(k + card) % shop::kCardCount]));
            if (!cut.Ok()) {
                std::cerr << cut.error << '\n';
                return false;
            }
            book.Add(cut.glyphs);
        }
    }
    const int held[shop::kCardCount] = {1, 3, 1, 3, 1};
    const kelvane::engine::CaptureBuffer picture = draw(2, held);
    const kelvane::engine::CaptureBuffer strip =
        kelvane::glyphs::CopyArea(picture, {400, 900, 1500, 1079});
    BgrPicture out = BgrPicture::Filled(strip.width, strip.height, {});
    out.pixels = strip.pixels;
    return Save(folder, "subpixel_strip.png", out) &&
           SaveText(folder + "/learned_subpixel.txt", book.Text());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_held_pictures FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::string error;
    auto font = FontRenderer::Open("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 16, error);
    if (!font) {
        std::cerr << error << '\n';
        return 2;
    }

    // The shop strip, x 400..1500 and y 900..1079 of the screen: five cards
    // with frames and a name each on an uneven dark ground, all below "#121"
    // except frames and names.
    BgrPicture strip = BgrPicture::Filled(1101, 180, {});
    for (int y = 0; y < strip.height; ++y) {
        for (int x = 0; x < strip.width; ++x) {
            const auto shade =
                static_cast<std::uint8_t>(20 + (x / 220) * 6 + y / 8 + (x * 31 + y * 17) % 23);
            strip.Set(x, y,
                      {shade, static_cast<std::uint8_t>(shade + 8),
                       static_cast<std::uint8_t>(shade + 4)});
        }
    }
    const char* names[] = {"赤焰", "烈阳女皇", "雪狼", "铁骑统领", "紫霞仙子"};
    for (int card = 0; card < 5; ++card) {
        const int left = card * 220 + 4;
        for (int x = left; x < left + 210; ++x) strip.Set(x, 6, {150, 150, 150});
        for (int y = 6; y < 175; ++y) strip.Set(left, y, {150, 150, 150});
        const std::u32string name = Chars(names[card]);
        font->DrawLine(strip, left + (210 - font->LineWidth(name)) / 2, 148, name, {230, 235, 240});
    }

    // The item-name region, x 240..800 and y 530..900: one name, "#123".
    BgrPicture region = BgrPicture::Filled(561, 371, {});
    for (int y = 0; y < region.height; ++y) {
        for (int x = 0; x < region.width; ++x) {
            const auto shade = static_cast<std::uint8_t>(30 + (x + 2 * y) % 60);
            region.Set(x, y, {shade, shade, static_cast<std::uint8_t>(shade + 10)});
        }
    }
    font->DrawLine(region, 200, 40, Chars("暴风之剑"), {240, 240, 240});

    // The level band, x 440.. and y 1045..1079: "7级" in a grey of at least
    // 189, beside a dimmer text that "#189" leaves out.
    BgrPicture band = BgrPicture::Filled(1480, 35, {40, 45, 50});
    font->DrawLine(band, 12, 8, Chars("7级"), {200, 200, 200});
    font->DrawLine(band, 300, 8, Chars("金铲铲"), {170, 170, 170});

    if (!Save(folder, "shop_strip.png", strip) || !Save(folder, "recipe_region.png", region) ||
        !Save(folder, "level_band.png", band) || !SaveSubpixelShop(folder, *font)) {
        return 1;
    }

    // The sample dictionary: one cell per character of sample/glyphs.txt.
    std::string glyphs;
    if (FILE* f = std::fopen(KELVANE_SOURCE_DIR "/sample/glyphs.txt", "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
            glyphs.append(buffer, n);
        }
        std::fclose(f);
    }
    std::string dictionary;
    for (char32_t c : Chars(glyphs)) {
        kelvane::ocr::GlyphCell cell;
        if (c == U'\n' || !font->RenderCell(c, cell)) continue;
        dictionary +=
            kelvane::ocr::DictionaryLine(cell, kelvane::text::Gbk(kelvane::ocr::EncodeUtf8(c))) +
            "\r\n";
    }
    return SaveText(folder + "/sample_16px.txt", dictionary) ? 0 : 1;
}
