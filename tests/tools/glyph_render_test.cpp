// The glyph renderer and dictionary lines, in process: what the
// practice shop and mkdict share must agree pixel for pixel.
#include <gtest/gtest.h>

#include "engine/dictionary.h"
#include "ocr/dictionary_writer.h"
#include "ocr/font_render.h"
#include "text/gbk.h"
#include "tools/tool_process.h"

namespace kelvane::ocr {
namespace {

using testing::TempFolder;
using text::Gbk;

constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::u32string Utf32(std::string_view utf8) {
    std::u32string out;
    EXPECT_TRUE(DecodeUtf8(utf8, out)) << utf8;
    return out;
}

std::unique_ptr<FontRenderer> OpenFont(int pixelSize) {
    std::string error;
    auto font = FontRenderer::Open(kFont, pixelSize, error);
    EXPECT_NE(font, nullptr) << error;
    return font;
}

TEST(GlyphRenderTest, CellsAreAdvanceWideAndLineBoxTall) {
    auto font = OpenFont(16);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->LineHeight(), 16);
    GlyphCell wide;
    GlyphCell digit;
    ASSERT_TRUE(font->RenderCell(U'级', wide));
    ASSERT_TRUE(font->RenderCell(U'3', digit));
    EXPECT_EQ(wide.height, font->LineHeight());
    EXPECT_EQ(digit.height, font->LineHeight());
    EXPECT_EQ(wide.width, 16);
    EXPECT_LT(digit.width, wide.width);
    EXPECT_GT(wide.PixelCount(), 20);
    GlyphCell missing;
    EXPECT_FALSE(font->RenderCell(U'\U0001F600', missing));
}

TEST(GlyphRenderTest, DrawnLineIsItsCellsSideBySide) {
    auto font = OpenFont(16);
    ASSERT_NE(font, nullptr);
    const std::u32string line = Utf32("天罡剑圣3级");
    const Bgr background{20, 30, 40};
    const Bgr ink{200, 210, 220};
    BgrPicture picture = BgrPicture::Filled(200, 40, background);
    const int end = font->DrawLine(picture, 5, 7, line, ink);
    EXPECT_EQ(end, 5 + font->LineWidth(line));

    int x = 5;
    for (char32_t c : line) {
        GlyphCell cell;
        ASSERT_TRUE(font->RenderCell(c, cell));
        for (int row = 0; row < cell.height; ++row) {
            for (int column = 0; column < cell.width; ++column) {
                const Bgr expected = cell.At(column, row) ? ink : background;
                const std::uint8_t* p = picture.Pixel(x + column, 7 + row);
                ASSERT_EQ((Bgr{p[0], p[1], p[2]}), expected)
                    << "at " << x + column << "," << 7 + row;
            }
        }
        x += cell.width;
    }
    // Nothing outside the line's box.
    for (int y = 0; y < picture.height; ++y) {
        for (int column = 0; column < picture.width; ++column) {
            if (y >= 7 && y < 7 + font->LineHeight() && column >= 5 && column < end) continue;
            const std::uint8_t* p = picture.Pixel(column, y);
            ASSERT_EQ((Bgr{p[0], p[1], p[2]}), background);
        }
    }
}

TEST(GlyphRenderTest, DrawingClipsAtThePictureEdges) {
    auto font = OpenFont(16);
    ASSERT_NE(font, nullptr);
    BgrPicture picture = BgrPicture::Filled(20, 10, {});
    font->DrawLine(picture, -8, -6, Utf32("铁剑锁甲"), {255, 255, 255});
    EXPECT_EQ(picture.pixels.size(), 20u * 10 * 3);
}

// A small cell drawn by hand, so the expected line can be worked out on paper.
GlyphCell HandCell(std::vector<std::string> rows) {
    GlyphCell cell;
    cell.height = static_cast<int>(rows.size());
    cell.width = static_cast<int>(rows[0].size());
    for (const std::string& row : rows) {
        for (char c : row) cell.pixels.push_back(c == '#' ? 1 : 0);
    }
    return cell;
}

TEST(DictionaryLineTest, ShortAndLongFormsAsWritten) {
    // Columns of 11 pixels: one bar of 11 set pixels between two empty columns.
    const GlyphCell bar =
        HandCell({".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#."});
    EXPECT_EQ(DictionaryLine(bar, "|"), "FFE$|$1.1.11$11");
    // Twelve rows: long form, rows of the two bitmap columns.
    const GlyphCell tall = HandCell(
        {"##.", "#..", "#..", "#..", "#..", "#..", "#..", "#..", "#..", "#..", "#..", ".#."});
    EXPECT_EQ(DictionaryLine(tall, "L"), "EAAAA9$L$0.1.13$3.12.2.12");
    EXPECT_EQ(DictionaryLine(HandCell({"...", "..."}), "x"), "");
}

TEST(DictionaryLineTest, EngineParsesWhatIsWritten) {
    auto font = OpenFont(16);
    auto small = OpenFont(8);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(small, nullptr);
    ASSERT_LE(small->LineHeight(), 11) << "8 px should give short-form cells";
    for (FontRenderer* renderer : {font.get(), small.get()}) {
        for (char32_t c : Utf32("一级3狮")) {
            GlyphCell cell;
            ASSERT_TRUE(renderer->RenderCell(c, cell));
            const std::string text = Gbk(EncodeUtf8(c));
            const engine::GlyphList entries =
                engine::ParseDictionary(DictionaryLine(cell, text) + "\r\n");
            ASSERT_EQ(entries.size(), 1u);
            const engine::GlyphEntry& e = entries[0];
            EXPECT_EQ(e.text, text);
            EXPECT_EQ(e.outerWidth, cell.width);
            EXPECT_EQ(e.outerHeight, cell.height);
            EXPECT_EQ(e.bitmapHeight, cell.height);
            EXPECT_EQ(e.pixelCount, cell.PixelCount());
            EXPECT_EQ(e.leftPad + e.bitmapWidth + e.rightPad, cell.width);
            for (int y = 0; y < e.bitmapHeight; ++y) {
                for (int x = 0; x < cell.width; ++x) {
                    const bool inBitmap = x >= e.leftPad && x < e.leftPad + e.bitmapWidth;
                    const bool set = inBitmap && e.bitmap[y * e.bitmapWidth + x - e.leftPad] != 0;
                    ASSERT_EQ(set, cell.At(x, y))
                        << "glyph " << static_cast<int>(c) << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Utf8Test, RejectsMalformedSequences) {
    std::u32string out;
    EXPECT_TRUE(DecodeUtf8("a级😀", out));
    EXPECT_EQ(out, (std::u32string{U'a', U'级', U'\U0001F600'}));
    for (std::string_view bad :
         {"\xE7\xBA", "\xC0\xAF", "\xED\xA0\x80", "\xFF", "\x80", "\xE7\x41\x41"}) {
        EXPECT_FALSE(DecodeUtf8(bad, out)) << ::testing::PrintToString(bad);
    }
    std::u32string fromGbk;
    EXPECT_TRUE(DecodeGbk(Gbk("铁剑"), fromGbk));
    EXPECT_EQ(fromGbk, U"铁剑");
}

}  // namespace
}  // namespace kelvane::ocr
