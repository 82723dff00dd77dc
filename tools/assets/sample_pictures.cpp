// kelvane-sample-pictures --font FILE --sample DIR
//
// Draws one 64 x 64 PNG per champion of DIR/roster.txt into DIR/hero/ and one
// per item of DIR/items.txt and DIR/recipes.txt into DIR/equipment/: a
// background by cost tier (champions) or kind (basic or completed item), a
// frame, the name's first character large and the whole name small below it.
// Deterministic: the same font gives the same bytes. Lists are UTF-8; "#"
// lines are comments.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ocr/font_render.h"
#include "ocr/png_io.h"

namespace {

using kelvane::ocr::Bgr;
using kelvane::ocr::BgrPicture;
using kelvane::ocr::FontRenderer;

constexpr int kSidePx = 64;
constexpr int kLargePx = 34;
constexpr int kSmallPx = 12;

Bgr Rgb(unsigned rgb) {
    return Bgr{static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
               static_cast<std::uint8_t>(rgb >> 16)};
}

Bgr Darker(Bgr c) {
    return Bgr{static_cast<std::uint8_t>(c.blue / 2), static_cast<std::uint8_t>(c.green / 2),
               static_cast<std::uint8_t>(c.red / 2)};
}

std::vector<std::string> ListLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

struct Fonts {
    std::unique_ptr<FontRenderer> large;
    std::unique_ptr<FontRenderer> small;
};

bool Draw(Fonts& fonts, const std::string& name, Bgr background,
          const std::filesystem::path& file) {
    std::u32string text;
    if (!kelvane::ocr::DecodeUtf8(name, text) || text.empty()) {
        std::fprintf(stderr, "kelvane-sample-pictures: bad name \"%s\"\n", name.c_str());
        return false;
    }
    BgrPicture picture = BgrPicture::Filled(kSidePx, kSidePx, background);
    const Bgr frame = Darker(background);
    for (int i = 0; i < kSidePx; ++i) {
        for (int edge : {0, 1, kSidePx - 2, kSidePx - 1}) {
            picture.Set(i, edge, frame);
            picture.Set(edge, i, frame);
        }
    }
    const std::u32string first = text.substr(0, 1);
    const int largeWidth = fonts.large->LineWidth(first);
    fonts.large->DrawLine(picture, (kSidePx - largeWidth) / 2, 6, first, Rgb(0xFFFFFF));
    // The full name on a dark strip, so that names sharing a first character
    // stay apart.
    const int stripTop = kSidePx - fonts.small->LineHeight() - 4;
    for (int y = stripTop; y < kSidePx - 2; ++y) {
        for (int x = 2; x < kSidePx - 2; ++x) picture.Set(x, y, frame);
    }
    const int smallWidth = fonts.small->LineWidth(text);
    fonts.small->DrawLine(picture, std::max(2, (kSidePx - smallWidth) / 2), stripTop + 1, text,
                          Rgb(0xFFFFFF));
    std::string error;
    if (!kelvane::ocr::WritePng(file.string(), picture, error)) {
        std::fprintf(stderr, "kelvane-sample-pictures: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string fontPath;
    std::filesystem::path sample;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--font") {
            fontPath = argv[i + 1];
        } else if (option == "--sample") {
            sample = argv[i + 1];
        }
    }
    if (fontPath.empty() || sample.empty() || argc != 5) {
        std::fprintf(stderr, "usage: kelvane-sample-pictures --font FILE --sample DIR\n");
        return 2;
    }
    Fonts fonts;
    std::string error;
    fonts.large = FontRenderer::Open(fontPath, kLargePx, error);
    if (fonts.large) fonts.small = FontRenderer::Open(fontPath, kSmallPx, error);
    if (!fonts.small) {
        std::fprintf(stderr, "kelvane-sample-pictures: %s\n", error.c_str());
        return 2;
    }

    // Cost tiers as the shop colours them: grey, green, blue, purple, gold.
    const std::map<int, unsigned> tierColours = {
        {1, 0x707880}, {2, 0x2E8B57}, {3, 0x2F6FC0}, {4, 0x8A3FB8}, {5, 0xC8961E}};
    const auto roster = ListLines(sample / "roster.txt");
    const auto basics = ListLines(sample / "items.txt");
    const auto recipes = ListLines(sample / "recipes.txt");
    if (roster.empty() || basics.empty() || recipes.empty()) {
        std::fprintf(stderr, "kelvane-sample-pictures: roster, items or recipes missing in %s\n",
                     sample.c_str());
        return 2;
    }
    std::filesystem::create_directories(sample / "hero");
    std::filesystem::create_directories(sample / "equipment");

    int failures = 0;
    for (const std::string& line : roster) {
        const auto space = line.rfind(' ');
        const std::string name = line.substr(0, space);
        const int cost = space == std::string::npos ? 1 : std::atoi(line.c_str() + space + 1);
        const auto tier = tierColours.find(cost);
        const Bgr colour = Rgb(tier == tierColours.end() ? 0x707880 : tier->second);
        failures += !Draw(fonts, name, colour, sample / "hero" / (name + ".png"));
    }
    for (const std::string& name : basics) {
        failures += !Draw(fonts, name, Rgb(0x8B5A2B), sample / "equipment" / (name + ".png"));
    }
    std::set<std::string> made;
    for (const std::string& line : recipes) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        made.insert(line.substr(equals + 1));
    }
    for (const std::string& name : made) {
        failures += !Draw(fonts, name, Rgb(0x1F6F6F), sample / "equipment" / (name + ".png"));
    }
    std::printf("%zu champions, %zu basic items, %zu completed items\n", roster.size(),
                basics.size(), made.size());
    return failures == 0 ? 0 : 1;
}
