#include "ocr/font_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <unordered_map>

#include "text/gbk.h"

namespace kelvane::ocr {

int GlyphCell::PixelCount() const {
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), std::uint8_t{1}));
}

// One character at one phase: its coverage and where it lies from the
// glyph's whole-pixel origin on the baseline.
struct FontRenderer::SubpixelGlyph {
    int left = 0;  // columns right of the origin
    int top = 0;   // rows above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width x height, row-major, 0..255
};

struct FontRenderer::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int pixelSize = 0;
    int ascender = 0;
    int lineHeight = 0;
    std::unordered_map<char32_t, GlyphCell> cache;
    std::unordered_map<char32_t, int> advanceCache;  // 1/64 px
    // Keyed by code point * 4 + quarter.
    std::unordered_map<std::uint64_t, SubpixelGlyph> subpixelCache;

    ~Face() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

namespace {

int FloorPixels(FT_Pos value) {
    return static_cast<int>(value >= 0 ? value / 64 : -((-value + 63) / 64));
}
int CeilPixels(FT_Pos value) {
    return -FloorPixels(-value);
}

bool IsSet(const FT_Bitmap& bitmap, int row, int column) {
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        return (line[column >> 3] & (0x80 >> (column & 7))) != 0;
    }
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        return line[column] >= 128;
    }
    return false;
}

std::uint8_t Coverage(const FT_Bitmap& bitmap, int row, int column) {
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        return line[column];
    }
    return IsSet(bitmap, row, column) ? 255 : 0;
}

// Where a renderer that keeps four phases per glyph puts an origin: the
// nearest quarter pixel, in 1/64 px.
constexpr int kQuarter64 = 16;
int RoundToQuarter(int x64) {
    const int quarters = x64 >= 0 ? (x64 + kQuarter64 / 2) / kQuarter64
                                  : -((-x64 + kQuarter64 / 2 - 1) / kQuarter64);
    return quarters * kQuarter64;
}

// Unhinted: hinting would pull the outline back onto the pixel grid, and
// embedded bitmaps cannot be moved by a fraction.
constexpr FT_Int32 kSubpixelLoad = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

std::uint8_t Blend(std::uint8_t below, std::uint8_t colour, unsigned coverage) {
    return static_cast<std::uint8_t>((below * (255u - coverage) + colour * coverage + 127u) / 255u);
}

}  // namespace

FontRenderer::FontRenderer(std::unique_ptr<Face> face) : face_(std::move(face)) {}
FontRenderer::~FontRenderer() = default;

std::unique_ptr<FontRenderer> FontRenderer::Open(const std::string& fontPath, int pixelSize,
                                                 std::string& error) {
    if (pixelSize < 4 || pixelSize > 200) {
        error = "pixel size " + std::to_string(pixelSize) + " is outside 4..200";
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->library) != 0) {
        error = "cannot start FreeType";
        return nullptr;
    }
    if (FT_New_Face(face->library, fontPath.c_str(), 0, &face->face) != 0) {
        error = "cannot open font " + fontPath;
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        error = "font " + fontPath + " has no size " + std::to_string(pixelSize) + " px";
        return nullptr;
    }
    const FT_Size_Metrics& metrics = face->face->size->metrics;
    face->pixelSize = pixelSize;
    face->ascender = CeilPixels(metrics.ascender);
    face->lineHeight = face->ascender - FloorPixels(metrics.descender);
    if (face->lineHeight <= 0) {
        error = "font " + fontPath + " has an empty line box";
        return nullptr;
    }
    return std::unique_ptr<FontRenderer>(new FontRenderer(std::move(face)));
}

int FontRenderer::PixelSize() const {
    return face_->pixelSize;
}
int FontRenderer::Ascender() const {
    return face_->ascender;
}
int FontRenderer::LineHeight() const {
    return face_->lineHeight;
}

bool FontRenderer::HasGlyph(char32_t codePoint) const {
    return FT_Get_Char_Index(face_->face, codePoint) != 0;
}

bool FontRenderer::RenderCell(char32_t codePoint, GlyphCell& cell) {
    const FT_UInt index = FT_Get_Char_Index(face_->face, codePoint);
    if (index == 0 && codePoint != 0) return false;
    if (FT_Load_Glyph(face_->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot slot = face_->face->glyph;
    GlyphCell result;
    result.width = std::max(0, static_cast<int>((slot->advance.x + 32) >> 6));
    result.height = face_->lineHeight;
    result.pixels.assign(static_cast<std::size_t>(result.width) * result.height, 0);
    const FT_Bitmap& bitmap = slot->bitmap;
    const int rows = static_cast<int>(bitmap.rows);
    const int columns = static_cast<int>(bitmap.width);
    for (int r = 0; r < rows; ++r) {
        const int y = face_->ascender - slot->bitmap_top + r;
        if (y < 0 || y >= result.height) continue;
        for (int c = 0; c < columns; ++c) {
            const int x = slot->bitmap_left + c;
            if (x < 0 || x >= result.width) continue;
            if (IsSet(bitmap, r, c))
                result.pixels[static_cast<std::size_t>(y) * result.width + x] = 1;
        }
    }
    cell = std::move(result);
    return true;
}

const GlyphCell& FontRenderer::CachedCell(char32_t codePoint) {
    auto found = face_->cache.find(codePoint);
    if (found != face_->cache.end()) return found->second;
    GlyphCell cell;
    if (!RenderCell(codePoint, cell)) RenderCell(0, cell);  // index 0: the missing-glyph box
    return face_->cache.emplace(codePoint, std::move(cell)).first->second;
}

int FontRenderer::NaturalAdvance(char32_t codePoint) {
    auto found = face_->advanceCache.find(codePoint);
    if (found != face_->advanceCache.end()) return found->second;
    int advance64 = 0;
    // A character the font lacks takes the missing-glyph box (index 0).
    if (FT_Load_Glyph(face_->face, FT_Get_Char_Index(face_->face, codePoint), kSubpixelLoad) == 0) {
        // 16.16 to 26.6, rounded.
        advance64 = static_cast<int>((face_->face->glyph->linearHoriAdvance + 512) >> 10);
    }
    return face_->advanceCache.emplace(codePoint, advance64).first->second;
}

const FontRenderer::SubpixelGlyph& FontRenderer::CachedSubpixel(char32_t codePoint, int phase64) {
    const std::uint64_t key = static_cast<std::uint64_t>(codePoint) * 4 + phase64 / kQuarter64;
    auto found = face_->subpixelCache.find(key);
    if (found != face_->subpixelCache.end()) return found->second;
    SubpixelGlyph glyph;
    const FT_UInt index = FT_Get_Char_Index(face_->face, codePoint);
    const FT_GlyphSlot slot = face_->face->glyph;
    if (FT_Load_Glyph(face_->face, index, kSubpixelLoad) == 0 &&
        slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Translate(&slot->outline, phase64, 0);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.height = static_cast<int>(bitmap.rows);
            glyph.coverage.reserve(static_cast<std::size_t>(glyph.width) * glyph.height);
            for (int r = 0; r < glyph.height; ++r) {
                for (int c = 0; c < glyph.width; ++c)
                    glyph.coverage.push_back(Coverage(bitmap, r, c));
            }
        }
    }
    return face_->subpixelCache.emplace(key, std::move(glyph)).first->second;
}

int FontRenderer::LineWidth(std::u32string_view text) {
    int width = 0;
    for (char32_t c : text) width += CachedCell(c).width;
    return width;
}

int FontRenderer::DrawLine(BgrPicture& picture, int x, int top, std::u32string_view text,
                           Bgr colour) {
    for (char32_t c : text) {
        const GlyphCell& cell = CachedCell(c);
        for (int row = 0; row < cell.height; ++row) {
            for (int column = 0; column < cell.width; ++column) {
                if (cell.At(column, row) && picture.Contains(x + column, top + row)) {
                    picture.Set(x + column, top + row, colour);
                }
            }
        }
        x += cell.width;
    }
    return x;
}

int FontRenderer::LineWidthSubpixel(std::u32string_view text) {
    int width64 = 0;
    for (char32_t c : text) width64 += NaturalAdvance(c);
    return width64;
}

int FontRenderer::DrawLineSubpixel(BgrPicture& picture, int x64, int top, std::u32string_view text,
                                   Bgr colour) {
    const int baseline = top + face_->ascender;
    for (char32_t c : text) {
        const int origin64 = RoundToQuarter(x64);
        const int originX = FloorPixels(origin64);
        const SubpixelGlyph& glyph = CachedSubpixel(c, origin64 - originX * 64);
        for (int row = 0; row < glyph.height; ++row) {
            const int y = baseline - glyph.top + row;
            for (int column = 0; column < glyph.width; ++column) {
                const int x = originX + glyph.left + column;
                const unsigned a =
                    glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column];
                if (a == 0 || !picture.Contains(x, y)) continue;
                std::uint8_t* p = picture.Pixel(x, y);
                p[0] = Blend(p[0], colour.blue, a);
                p[1] = Blend(p[1], colour.green, a);
                p[2] = Blend(p[2], colour.red, a);
            }
        }
        x64 += NaturalAdvance(c);
    }
    return x64;
}

bool DecodeUtf8(std::string_view utf8, std::u32string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size()) return false;
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out.push_back(code);
        i += 1 + extra;
    }
    return true;
}

bool DecodeGbk(std::string_view gbk, std::u32string& out) {
    std::string utf8;
    if (!text::GbkToUtf8(gbk, utf8)) {
        out.clear();
        return false;
    }
    return DecodeUtf8(utf8, out);
}

std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace kelvane::ocr
