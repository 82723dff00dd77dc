// The dictionary book the learner adds to, its file in both forms, and
// sample plans.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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

// A wrong password must never open an enciphered dictionary, however its
// deciphered length comes out, or learning would write an empty book over
// it; an empty dictionary still opens with its own. (An empty one is only
// its length word, enciphered with the key's first four bytes: a wrong
// password that starts alike cannot be told from the right one there.)
TEST(DictionaryFile, AWrongPasswordNeverOpensNorEmptiesIt) {
    TempFolder folder;
    struct Pair {
        std::string right;
        std::string wrong;
    };
    const std::vector<Pair> pairs = {
        {"pw12345678ab", "wrongpasswrd"},
        {"pw12345678ab", "pw12345678aa"},
        {"pw12345678ab", "pw12345678a"},
        {Gbk("密码"), "abcd"},
        {Gbk("密码"), Gbk("密码1")},
        {Gbk("密码"), "ab"},
        {Gbk("密码"), Gbk("口令")},
        {Gbk("口令"), Gbk("密码")},
        {"abcd", "abce"},
        {"a", "b"},
        {"abcdefgh", "abcdefg"},
        {"k", Gbk("钥匙")},
    };
    for (const bool empty : {false, true}) {
        for (const Pair& pair : pairs) {
            const auto firstWord = [](std::string key) {
                key.resize(4, engine::kKeyFillByte);
                return key;
            };
            if (empty && firstWord(pair.right) == firstWord(pair.wrong)) continue;
            const std::string path = folder.Path("pzzk.txt");
            DictionaryFile file;
            std::string error;
            std::remove(path.c_str());
            ASSERT_TRUE(OpenDictionaryFile(path, pair.right, file, error)) << error;
            if (!empty) file.book.Add({Glyph("铁", 12, 14), Glyph("剑", 13, 14)});
            ASSERT_TRUE(SaveDictionaryFile(file, error)) << error;
            const std::string bytes = ReadBytes(path);

            const std::string shown = text::Utf8(pair.right) + " / " + text::Utf8(pair.wrong);
            DictionaryFile wrong;
            EXPECT_FALSE(OpenDictionaryFile(path, pair.wrong, wrong, error)) << shown;
            EXPECT_NE(error.find("password"), std::string::npos) << error;
            DictionaryMerge merge;
            EXPECT_FALSE(MergeIntoDictionaryFile(path, pair.wrong, std::nullopt,
                                                 {{"", {Glyph("牛", 9, 14)}}}, merge, error))
                << shown;
            EXPECT_EQ(ReadBytes(path), bytes) << shown;

            DictionaryFile right;
            ASSERT_TRUE(OpenDictionaryFile(path, pair.right, right, error)) << shown << error;
            EXPECT_EQ(right.book.EntryCount(), empty ? 0 : 2) << shown;
        }
    }
}

TEST(DictionaryFile, AZeroByteBeforeTheEndIsNoDictionaryToWriteOver) {
    TempFolder folder;
    const std::string path = folder.Path("pzzk.txt");
    const std::string line = "FFE$|$0.0.11$11\r\n";
    std::string error;
    DictionaryFile file;
    WriteBytes(path, line + std::string(1, '\0') + line);
    EXPECT_FALSE(OpenDictionaryFile(path, "", file, error));
    EXPECT_NE(error.find("zero byte"), std::string::npos) << error;
    DictionaryMerge merge;
    EXPECT_FALSE(MergeIntoDictionaryFile(path, "", std::nullopt, {{"", {Glyph("牛", 9, 14)}}},
                                         merge, error));
    EXPECT_EQ(ReadBytes(path), line + std::string(1, '\0') + line);
    // Zero bytes that only fill the end lose nothing.
    WriteBytes(path, line + std::string(3, '\0'));
    ASSERT_TRUE(OpenDictionaryFile(path, "", file, error)) << error;
    EXPECT_EQ(file.book.EntryCount(), 1);
}

// What another learner wrote meanwhile stays: each merge reads the file as
// it is now.
TEST(DictionaryFile, AMergeKeepsWhatTheFileGainedMeanwhile) {
    TempFolder folder;
    const std::string path = folder.Path("pzzk.txt");
    std::string error;
    DictionaryFile opened;
    ASSERT_TRUE(OpenDictionaryFile(path, "pw12345678ab", opened, error)) << error;
    DictionaryMerge merge;
    ASSERT_TRUE(MergeIntoDictionaryFile(path, "pw12345678ab", std::nullopt,
                                        {{"", {Glyph("铁", 12, 14)}}}, merge, error))
        << error;
    EXPECT_TRUE(merge.written);
    ASSERT_TRUE(MergeIntoDictionaryFile(path, "pw12345678ab", std::nullopt,
                                        {{"", {Glyph("铁", 12, 14), Glyph("剑", 20, 14)}}}, merge,
                                        error))
        << error;
    EXPECT_EQ(merge.added.added, 1);
    EXPECT_EQ(merge.added.known, 1);
    EXPECT_EQ(merge.file.book.EntryCount(), 2);
    EXPECT_TRUE(merge.file.enciphered);
    ASSERT_TRUE(OpenDictionaryFile(path, "pw12345678ab", opened, error)) << error;
    EXPECT_EQ(opened.book.EntryCount(), 2);
    // Nothing new writes nothing; a new form is written even so.
    const std::string before = ReadBytes(path);
    ASSERT_TRUE(MergeIntoDictionaryFile(path, "pw12345678ab", std::nullopt,
                                        {{"", {Glyph("剑", 20, 14)}}}, merge, error));
    EXPECT_FALSE(merge.written);
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_TRUE(MergeIntoDictionaryFile(path, "pw12345678ab", false, {}, merge, error)) << error;
    EXPECT_TRUE(merge.written);
    EXPECT_EQ(ReadBytes(path), opened.book.Text());
}

TEST(DictionaryFile, RefusesToWriteWhatNoReaderLoads) {
    TempFolder folder;
    const std::string path = folder.Path("pzzk.txt");
    // One entry and a blank line that brings the file just under the cap.
    const std::string line =
        EntryLine(Gbk("铁"), std::vector<std::uint8_t>(9 * 14, 1), 9, 14, 0, 0);
    std::string text = line + "\r\n";
    text += std::string(engine::kMaxDictionaryFileBytes - text.size() - 2, ' ') + "\r\n";
    WriteBytes(path, text);
    DictionaryMerge merge;
    std::string error;
    EXPECT_FALSE(MergeIntoDictionaryFile(path, "", std::nullopt, {{"", {Glyph("剑", 13, 14)}}},
                                         merge, error));
    EXPECT_NE(error.find("64 MiB"), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::file_size(path), text.size());
}

// The engine keeps the first 256 outer sizes, in the order of the lines.
TEST(GlyphBook, CountsTheGlyphsRecognitionWillSkip) {
    GlyphBook book;
    std::vector<LearnedGlyph> sizes;
    for (int width = 1; width <= 16; ++width) {
        for (int height = 1; height <= 16; ++height) sizes.push_back(Glyph("铁", width, height));
    }
    std::string error;
    ASSERT_TRUE(book.Load("", error));
    EXPECT_EQ(book.Add(sizes).skipped, 0);
    const GlyphBook::Added more = book.Add({Glyph("剑", 17, 16), Glyph("剑", 16, 16)});
    EXPECT_EQ(more.added, 2);
    EXPECT_EQ(more.skipped, 1);
    GlyphBook loaded;
    ASSERT_TRUE(loaded.Load(book.Text(), error)) << error;
    EXPECT_EQ(loaded.Add({Glyph("牛", 17, 16), Glyph("牛", 5, 5)}).skipped, 1);
    EXPECT_EQ(loaded.VariantCounts().at(Gbk("铁")), 256);
    EXPECT_EQ(loaded.VariantCounts().at(Gbk("剑")), 2);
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
          "shop1.png 1,2,3,4 " + longColourList + " 赤焰",
          std::string("shop1.png 1,2,3,4 #121 赤\x01焰"),
          std::string("shop1.png 1,2,3,4 #121 赤\x7F"),
          std::string("shop1.png 1,2,3,4 #121 赤\0焰", 30),
          "shop1.png 1,2,3,4 #121 " + std::string(65, 'A'),
          "shop1.png 1,2,3,4 #121 " + std::string(100000, 'A')}) {
        std::vector<PlanSample> samples;
        std::string error;
        EXPECT_FALSE(ParsePlan("# fine\nshop0.png 0,0,9,9 #121 铁\n" + line + "\n", samples, error))
            << line;
        EXPECT_TRUE(error.starts_with("plan line 3: ")) << error;
        EXPECT_LT(error.size(), 200u);
    }
}

}  // namespace
}  // namespace kelvane::glyphs
