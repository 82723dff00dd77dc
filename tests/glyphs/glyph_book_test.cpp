// The dictionary book the learner adds to, its file in both forms, and
// sample plans.
#include <gtest/gtest.h>

#include "engine/dictionary.h"
#include "glyphs/dictionary_file.h"
#include "glyphs/sample_plan.h"
#include "text/gbk.h"
#include "tools/tool_files.h"

namespace kelvane::glyphs {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using text::Gbk;

// A glyph of `width` x `height` with a diagonal and a bottom bar.
LearnedGlyph Glyph(const std::string& utf8, int width, int height) {
    LearnedGlyph glyph{Gbk(utf8), width, height, {}, {}};
    glyph.bitmap.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) glyph.bitmap[y * width + (y * width) / height] = 1;
    for (int x = 0; x < width; ++x) glyph.bitmap[(height - 1) * width + x] = 1;
    return glyph;
}

TEST(GlyphBook, EntriesReadBackAsTheGlyphsInBothLineForms) {
    for (const auto& [width, height] : {std::pair{7, 9}, std::pair{8, 11}, std::pair{15, 16}}) {
        const LearnedGlyph glyph = Glyph("铁", width, height);
        GlyphBook book;
        ASSERT_EQ(book.Add({glyph}).added, 1);
        const engine::GlyphList entries = engine::ParseDictionary(book.Text());
        ASSERT_EQ(entries.size(), 1u) << book.Text();
        const engine::GlyphEntry& entry = entries.front();
        EXPECT_EQ(entry.text, glyph.text);
        EXPECT_EQ(entry.outerWidth, width);
        EXPECT_EQ(entry.outerHeight, height);
        EXPECT_EQ(entry.bitmapWidth, width);
        EXPECT_EQ(entry.bitmapHeight, height);
        EXPECT_EQ(entry.leftPad, 0);
        EXPECT_EQ(entry.pixelCount, height + width - 1);
        EXPECT_EQ(entry.bitmap, glyph.bitmap);
        EXPECT_TRUE(book.Text().ends_with("\r\n"));
    }
}

TEST(GlyphBook, KeepsEveryVariantOnceAndTheLinesItWasGiven) {
    GlyphBook book;
    std::string error;
    // A hand-written line without the last CR LF, and a blank line.
    const std::string kept = "FFE$|$0.0.11$11\r\n\r\nFFE$" + Gbk("一") + "$1.2.11$11";
    ASSERT_TRUE(book.Load(kept, error)) << error;
    LearnedGlyph glyph = Glyph("铁", 12, 14);
    LearnedGlyph variant = glyph;
    variant.bitmap[5] ^= 1;
    LearnedGlyph other = glyph;
    other.text = Gbk("剑");

    const GlyphBook::Added first = book.Add({glyph, glyph, variant, other});
    EXPECT_EQ(first.added, 3);
    EXPECT_EQ(first.known, 1);
    EXPECT_TRUE(book.Holds(variant));
    EXPECT_EQ(book.Add({variant}).known, 1);
    EXPECT_EQ(book.EntryCount(), 5);
    // Learned glyphs take several shapes: the text asks for the tolerant
    // comparison before the lines it was given.
    const std::string mark = std::string(engine::kSubPixelMark) + "\r\n";
    EXPECT_TRUE(book.Text().starts_with(mark + kept + "\r\n"));
    EXPECT_EQ(engine::ParseDictionary(book.Text()).size(), 5u);
    EXPECT_TRUE(engine::ParseDictionary(book.Text()).front().subPixel);
    GlyphBook again;
    ASSERT_TRUE(again.Load(book.Text(), error)) << error;
    EXPECT_EQ(again.Text(), book.Text());
    // An equal line already in the file counts as known.
    EXPECT_EQ(book.Add({LearnedGlyph{"|", 1, 11, std::vector<std::uint8_t>(11, 1), {}}}).known, 1);
}

TEST(GlyphBook, RefusesTextThatIsNoDictionary) {
    struct Case {
        std::string text;
        const char* reason;
    };
    for (const Case& c : {Case{"FFE$a$0.0.11$11\r\ngarbage\r\n", "line 2"},
                          Case{"FFE$a$0.0.11$11\nFFE$b$0.0.11$11\n", "LF alone"},
                          Case{"\x93\x11\xC8\x02\x99\r\n", "line 1"}}) {
        GlyphBook book;
        std::string error;
        EXPECT_FALSE(book.Load(c.text, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(book.EntryCount(), 0);
    }
}

TEST(DictionaryFile, KeepsItsFormAndRefusesAWrongPassword) {
    TempFolder folder;
    const std::string enciphered = folder.Path("密文.txt");
    DictionaryFile file;
    std::string error;
    ASSERT_TRUE(OpenDictionaryFile(enciphered, "pw12345678ab", file, error)) << error;
    EXPECT_FALSE(file.exists);
    EXPECT_TRUE(file.enciphered);
    file.book.Add({Glyph("铁", 12, 14)});
    ASSERT_TRUE(SaveDictionaryFile(file, error)) << error;
    const std::string bytes = ReadBytes(enciphered);
    ASSERT_TRUE(bytes.starts_with(engine::kCipherMarker));
    EXPECT_EQ(engine::DecipherDictionary(bytes, "pw12345678ab"), file.book.Text());

    DictionaryFile again;
    ASSERT_TRUE(OpenDictionaryFile(enciphered, "pw12345678ab", again, error)) << error;
    EXPECT_TRUE(again.enciphered);
    EXPECT_EQ(again.book.EntryCount(), 1);
    EXPECT_FALSE(OpenDictionaryFile(enciphered, "wrongpasswrd", again, error));
    EXPECT_NE(error.find("password"), std::string::npos) << error;
    EXPECT_FALSE(OpenDictionaryFile(enciphered, "", again, error));
    EXPECT_NE(error.find("enciphered"), std::string::npos) << error;

    // A plain file stays plain, password or not.
    const std::string plain = folder.Path("plain.txt");
    WriteBytes(plain, "FFE$|$0.0.11$11\r\n");
    ASSERT_TRUE(OpenDictionaryFile(plain, "pw12345678ab", again, error)) << error;
    EXPECT_FALSE(again.enciphered);
    again.book.Add({Glyph("铁", 12, 14)});
    ASSERT_TRUE(SaveDictionaryFile(again, error)) << error;
    EXPECT_EQ(ReadBytes(plain), again.book.Text());

    // A place that cannot be written leaves nothing behind.
    again.path = folder.Path("plain.txt/inside.txt");
    EXPECT_FALSE(SaveDictionaryFile(again, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(plain), again.book.Text());
}

TEST(SamplePlan, ReadsSamplesAndSkipsCommentsAndBlankLines) {
    const std::string plan =
        "\xEF\xBB\xBF# shops of the first evening\r\n"
        "shop1.png 480,927,669,1075 #121 赤焰\r\n"
        "\r\n"
        "  sub/shop2.png\t440,1045,520,1079  #189  6 级 \n"
        "shop3.png -1,0,-5,-7 FFFFFF-101010|FF0000 Lv9 铁剑";
    std::vector<PlanSample> samples;
    std::string error;
    ASSERT_TRUE(ParsePlan(plan, samples, error)) << error;
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].line, 2);
    EXPECT_EQ(samples[0].picture, "shop1.png");
    EXPECT_EQ(samples[0].area.x2, 669);
    EXPECT_EQ(samples[0].colour, "#121");
    EXPECT_EQ(samples[0].text, Gbk("赤焰"));
    EXPECT_EQ(samples[1].picture, "sub/shop2.png");
    EXPECT_EQ(samples[1].text, Gbk("6 级"));
    EXPECT_EQ(samples[2].area.x1, -1);
    EXPECT_EQ(samples[2].colour, "FFFFFF-101010|FF0000");
    EXPECT_EQ(samples[2].textUtf8, "Lv9 铁剑");
}

TEST(SamplePlan, NamesTheLineOfAMalformedSample) {
    std::string longColourList = "FF0000";
    for (int i = 0; i < 64; ++i) longColourList += "|00FF00";
    for (const std::string& line :
         {std::string("shop1.png"), std::string("shop1.png 1,2,3,4 #121"),
          std::string("shop1.png 1,2,3 #121 赤焰"), std::string("shop1.png 1,2,3,4,5 #121 赤焰"),
          std::string("shop1.png a,b,c,d #121 赤焰"),
          std::string("shop1.png 1,2,3,99999999999 #121 赤焰"),
          std::string("shop1.png 1,2,3,4 #121 \xF0\x9F\x98\x80"),
          std::string("shop1.png 1,2,3,4 #121 \xC3"),
          "shop1.png 1,2,3,4 " + longColourList + " 赤焰"}) {
        std::vector<PlanSample> samples;
        std::string error;
        EXPECT_FALSE(ParsePlan("# fine\nshop0.png 0,0,9,9 #121 铁\n" + line + "\n", samples, error))
            << line;
        EXPECT_TRUE(error.starts_with("plan line 3: ")) << error;
    }
}

}  // namespace
}  // namespace kelvane::glyphs
