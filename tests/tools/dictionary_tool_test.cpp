// Dictionaries kelvane-ocr did not make (a hand-drawn one and its enciphered
// form, both held in tests/data), the cipher subcommands, and mkdict output.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/dictionary.h"
#include "ocr/font_render.h"
#include "ocr/png_io.h"
#include "text/gbk.h"
#include "tools/tool_process.h"

namespace kelvane::ocr {
namespace {

using testing::ReadBytes;
using testing::RunOcr;
using testing::TempFolder;
using testing::ToolResult;

constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const std::string kData = KELVANE_SOURCE_DIR "/tests/data/";
const std::string kHandPicture = kData + "hand_glyphs.png";
const std::string kHandPassword = "k3lv4ne2024x";
const std::string kHandGlyphs =
    "十口三7\n"
    "十 3 4 11 14\n"
    "口 12 4 20 14\n"
    "三 21 4 29 14\n"
    "7 12 19 17 30\n";

ToolResult RecognizeHand(const std::string& dictionary, std::vector<std::string> extra = {},
                         std::vector<std::string> environment = {}) {
    std::vector<std::string> args{"recognize", "--dict", dictionary,
                                  "--colour",  "#121",   "--glyphs"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(kHandPicture);
    return RunOcr(args, environment);
}

TEST(HandDictionaryTest, ReadsAHandDrawnPictureWithAHandWrittenDictionary) {
    const ToolResult result = RecognizeHand(kData + "hand_glyphs.txt");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kHandGlyphs);
    // Above the ink's grey nothing is foreground, so nothing is read.
    EXPECT_EQ(
        RunOcr({"recognize", "--dict", kData + "hand_glyphs.txt", "--colour", "#237", kHandPicture})
            .out,
        "\n");
}

TEST(HandDictionaryTest, EncipheredFormReadsOnlyWithItsPassword) {
    const std::string enciphered = kData + "hand_glyphs.enc";
    EXPECT_EQ(RecognizeHand(enciphered, {"--password", kHandPassword}).out, kHandGlyphs);
    EXPECT_EQ(RecognizeHand(enciphered, {}, {"KELVANE_DICTIONARY_PASSWORD=" + kHandPassword}).out,
              kHandGlyphs);
    // A password one character off deciphers a few lines, which read nothing.
    const ToolResult nearly = RecognizeHand(enciphered, {"--password", "k3lv4ne2024y"});
    EXPECT_EQ(nearly.exitCode, 0) << nearly.err;
    EXPECT_EQ(nearly.out, "\n");
}

// A dictionary that gives no glyph at all is an error, not an empty read.
TEST(HandDictionaryTest, DictionariesThatGiveNoGlyphAreOneLineAndExitTwo) {
    TempFolder folder;
    const std::string enciphered = kData + "hand_glyphs.enc";
    const std::string malformed = folder.Path("malformed.txt");
    testing::WriteBytes(malformed, "not a dictionary\r\nnor$this\r\n");
    const std::string zero = folder.Path("zero.txt");
    testing::WriteBytes(zero, std::string(1, '\0') + ReadBytes(kData + "hand_glyphs.txt"));
    const struct {
        std::string dictionary;
        std::vector<std::string> extra;
        std::string reason;
    } cases[] = {
        {enciphered, {}, "is enciphered; give its password"},
        {enciphered, {"--password", "wrongpass000"}, "does not decipher"},
        {enciphered, {"--password", "short"}, "does not decipher"},
        {malformed, {}, "no line is a dictionary entry"},
        {zero, {}, "starts with a zero byte"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> find{"find", "--dict",   c.dictionary, "--names",
                                      "十",   "--colour", "#121"};
        find.insert(find.end(), c.extra.begin(), c.extra.end());
        find.push_back(kHandPicture);
        for (const ToolResult& result : {RecognizeHand(c.dictionary, c.extra), RunOcr(find)}) {
            EXPECT_EQ(result.exitCode, 2) << c.dictionary << ' ' << result.out;
            EXPECT_EQ(result.out, "");
            EXPECT_TRUE(result.err.starts_with("kelvane-ocr: ")) << result.err;
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
            EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        }
    }
}

TEST(CipherToolTest, DecipherReadsTheHeldFileAndEncipherRoundTrips) {
    TempFolder folder;
    const std::string plain = ReadBytes(kData + "hand_glyphs.txt");
    ToolResult result = RunOcr({"decipher", "--password", kHandPassword, kData + "hand_glyphs.enc",
                                folder.Path("plain.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadBytes(folder.Path("plain.txt")), plain);

    // Odd text lengths and a key that needs the fill byte.
    for (const std::string& password : {kHandPassword, std::string("abc"), std::string("a")}) {
        for (const std::string& text : {plain, plain + "x", plain + "xy", plain + "xyz"}) {
            testing::WriteBytes(folder.Path("in.txt"), text);
            result = RunOcr({"encipher", "--password", password, folder.Path("in.txt"),
                             folder.Path("out.enc")});
            ASSERT_EQ(result.exitCode, 0) << result.err;
            const std::string enciphered = ReadBytes(folder.Path("out.enc"));
            EXPECT_TRUE(enciphered.starts_with(engine::kCipherMarker));
            EXPECT_EQ(enciphered.find(text.substr(0, 12)), std::string::npos);
            result = RunOcr({"decipher", "--password", password, folder.Path("out.enc"),
                             folder.Path("back.txt")});
            ASSERT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(ReadBytes(folder.Path("back.txt")), text) << password;
        }
    }
}

TEST(CipherToolTest, RefusalsLeaveTheOutputAlone) {
    TempFolder folder;
    testing::WriteBytes(folder.Path("keep.txt"), "precious");
    const std::string held = kData + "hand_glyphs.enc";
    const std::string plain = kData + "hand_glyphs.txt";
    const std::vector<std::vector<std::string>> cases{
        {"encipher", "--password", kHandPassword, held, folder.Path("keep.txt")},
        {"decipher", "--password", kHandPassword, plain, folder.Path("keep.txt")},
        {"encipher", "--password", "", plain, folder.Path("keep.txt")},
        {"encipher", plain, folder.Path("keep.txt")},
        {"encipher", "--password", kHandPassword, folder.Path("none.txt"), folder.Path("keep.txt")},
        {"decipher", "--password", kHandPassword, held},
    };
    for (const auto& args : cases) {
        const ToolResult result = RunOcr(args);
        EXPECT_EQ(result.exitCode, 2) << args[0] << " " << args.size();
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.find(kHandPassword), std::string::npos) << result.err;
        EXPECT_EQ(ReadBytes(folder.Path("keep.txt")), "precious");
    }
}

std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

TEST(MakeDictionaryTest, WritesOneGbkLinePerNewCharacterAndReportsSkips) {
    const ToolResult result =
        RunOcr({"mkdict", "--font", kFont, "--pixel-size", "16", "--chars", "铁剑 铁\n3😀ɑ级"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // 😀 is beyond GBK; ɑ is in GBK but not in the font.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    EXPECT_NE(result.err.find("'😀': GBK cannot hold it"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("'ɑ': the font has no glyph"), std::string::npos) << result.err;
    const std::vector<std::string> lines = CrLfLines(result.out);
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::string> texts{"铁", "剑", "3", "级"};
    std::string error;
    auto font = FontRenderer::Open(kFont, 16, error);
    ASSERT_NE(font, nullptr) << error;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Long form at 16 px: the line box is taller than 11 rows.
        const engine::GlyphList entries = engine::ParseDictionary(lines[i] + "\r\n");
        ASSERT_EQ(entries.size(), 1u) << lines[i];
        EXPECT_EQ(entries[0].text, text::Gbk(texts[i]));
        EXPECT_EQ(entries[0].outerHeight, font->LineHeight());
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '$'), 3) << lines[i];
    }
}

TEST(MakeDictionaryTest, SmallSizesUseTheShortFormAndReadBack) {
    TempFolder folder;
    const ToolResult made = RunOcr({"mkdict", "--font", kFont, "--pixel-size", "8", "--chars",
                                    "拳套3级", "-o", folder.Path("small.txt")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, "");
    for (const std::string& line : CrLfLines(ReadBytes(folder.Path("small.txt")))) {
        const std::string sizes = line.substr(line.rfind('$') + 1);
        EXPECT_EQ(sizes.find('.'), std::string::npos) << line;  // short form: one height
    }
    std::string error;
    auto font = FontRenderer::Open(kFont, 8, error);
    ASSERT_NE(font, nullptr) << error;
    BgrPicture picture = BgrPicture::Filled(80, 20, {10, 10, 10});
    font->DrawLine(picture, 3, 2, U"拳套3级", {255, 255, 255});
    ASSERT_TRUE(WritePng(folder.Path("small.png"), picture, error)) << error;
    const ToolResult read = RunOcr({"recognize", "--dict", folder.Path("small.txt"), "--colour",
                                    "#121", folder.Path("small.png")});
    EXPECT_EQ(read.out, "拳套3级\n") << read.err;
}

TEST(MakeDictionaryTest, BadInputIsOneLineAndExitTwo) {
    TempFolder folder;
    testing::WriteBytes(folder.Path("keep.txt"), "precious");
    testing::WriteBytes(folder.Path("latin1.txt"), "caf\xE9");
    const std::string out = folder.Path("keep.txt");
    const std::vector<std::vector<std::string>> cases{
        {"mkdict", "--font", folder.Path("none.ttf"), "--pixel-size", "16", "--chars", "铁", "-o",
         out},
        {"mkdict", "--font", kData + "hand_glyphs.txt", "--pixel-size", "16", "--chars", "铁", "-o",
         out},
        {"mkdict", "--font", kFont, "--pixel-size", "sixteen", "--chars", "铁", "-o", out},
        {"mkdict", "--font", kFont, "--pixel-size", "0", "--chars", "铁", "-o", out},
        {"mkdict", "--font", kFont, "--pixel-size", "16", "-o", out},
        {"mkdict", "--font", kFont, "--pixel-size", "16", "--chars", "铁", "--chars-file", out},
        {"mkdict", "--font", kFont, "--pixel-size", "16", "--chars-file", folder.Path("none")},
        {"mkdict", "--font", kFont, "--pixel-size", "16", "--chars-file",
         folder.Path("latin1.txt")},
        {"mkdict", "--font", kFont, "--pixel-size", "16", "--chars", " \n", "-o", out},
        {"mkdict", "--pixel-size", "16", "--chars", "铁"},
    };
    for (const auto& args : cases) {
        const ToolResult result = RunOcr(args);
        EXPECT_EQ(result.exitCode, 2) << args[1] << args[2] << args[4];
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(ReadBytes(out), "precious");
    }
}

// The sample dictionary is made from sample/glyphs.txt, so it must hold every
// character of the names the features compare with.
TEST(SampleGlyphsTest, CoverTheRosterTheItemsAndTheLevels) {
    std::u32string glyphs;
    ASSERT_TRUE(DecodeUtf8(ReadBytes(KELVANE_SOURCE_DIR "/sample/glyphs.txt"), glyphs));
    const std::set<char32_t> held(glyphs.begin(), glyphs.end());
    std::string names = "3456789级\n";
    for (const char* file : {"/sample/roster.txt", "/sample/items.txt"}) {
        std::ifstream in(std::string(KELVANE_SOURCE_DIR) + file);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            names += line.substr(0, line.find(' ')) + "\n";  // roster lines: "NAME COST"
        }
    }
    std::u32string needed;
    ASSERT_TRUE(DecodeUtf8(names, needed));
    for (char32_t c : needed) {
        if (c == U'\n' || c == U'+' || c == U'=') continue;
        EXPECT_TRUE(held.contains(c)) << EncodeUtf8(c) << " is missing from sample/glyphs.txt";
    }
}

}  // namespace
}  // namespace kelvane::ocr
