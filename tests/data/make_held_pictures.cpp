// Makes the held pictures of the game's three reading places and the sample
// dictionary they are read with, all drawn by the glyph renderer at 16 px
// from fonts-wqy-microhei. Held, so that the engine is checked against fixed
// files whatever FreeType version a machine has.
//
//   cmake --build <build> --target make_held_pictures
//   <build>/tests/tools/make_held_pictures tests/data
#include <cstdio>
#include <iostream>
#include <string>

#include "ocr/dictionary_writer.h"
#include "ocr/font_render.h"
#include "ocr/png_io.h"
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
        !Save(folder, "level_band.png", band)) {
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
    FILE* out = std::fopen((folder + "/sample_16px.txt").c_str(), "wb");
    if (out == nullptr) return 1;
    std::fwrite(dictionary.data(), 1, dictionary.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
