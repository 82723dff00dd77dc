// kelvane-ocr recognize and find on pictures drawn with the glyph renderer,
// read with a dictionary mkdict made from the same font and size.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "engine/colour.h"
#include "ocr/font_render.h"
#include "ocr/png_io.h"
#include "tools/tool_process.h"

namespace kelvane::ocr {
namespace {

using testing::RunOcr;
using testing::TempFolder;
using testing::ToolResult;

constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kPixelSize = 16;

struct Placed {
    std::string text;  // UTF-8
    int x = 0;
    int top = 0;
};

// Expected glyph lines "TEXT LEFT TOP RIGHT BOTTOM" of placed texts, one per character.
std::vector<std::string> GlyphLines(FontRenderer& font, const std::vector<Placed>& placed) {
    std::vector<std::string> lines;
    for (const Placed& p : placed) {
        std::u32string chars;
        DecodeUtf8(p.text, chars);
        int x = p.x;
        for (char32_t c : chars) {
            GlyphCell cell;
            font.RenderCell(c, cell);
            lines.push_back(EncodeUtf8(c) + " " + std::to_string(x) + " " + std::to_string(p.top) +
                            " " + std::to_string(x + cell.width - 1) + " " +
                            std::to_string(p.top + cell.height - 1));
            x += cell.width;
        }
    }
    return lines;
}

std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A shop strip: a dark gradient with dim speckles (all below the "#121"
// threshold), names in a light colour.
class ShopPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        font_ = FontRenderer::Open(kFont, kPixelSize, error);
        ASSERT_NE(font_, nullptr) << error;
        picture_ = BgrPicture::Filled(520, 90, {});
        for (int y = 0; y < picture_.height; ++y) {
            for (int x = 0; x < picture_.width; ++x) {
                const auto shade = static_cast<std::uint8_t>(20 + (x * 60) / picture_.width);
                const bool speckle = (x * 7 + y * 13) % 23 == 0;
                picture_.Set(x, y, speckle ? Bgr{100, 115, 120} : Bgr{shade, shade, shade});
            }
        }
        for (const Placed& p : placed_) Draw(p, kInk);
        dictionary_ = folder_.Path("shop.txt");
        const ToolResult made = RunOcr({"mkdict", "--font", kFont, "--pixel-size", "16", "--chars",
                                        "天罡剑圣赤焰九天玄女云雀3级", "-o", dictionary_});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    void Draw(const Placed& p, Bgr ink) {
        std::u32string chars;
        ASSERT_TRUE(DecodeUtf8(p.text, chars));
        font_->DrawLine(picture_, p.x, p.top, chars, ink);
    }

    std::string Save(const std::string& name) {
        std::string error;
        const std::string path = folder_.Path(name);
        EXPECT_TRUE(WritePng(path, picture_, error)) << error;
        return path;
    }

    ToolResult Recognize(const std::string& picture, std::vector<std::string> extra) {
        std::vector<std::string> args{"recognize", "--dict", dictionary_, "--colour", "#121"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(picture);
        return RunOcr(args);
    }

    static constexpr Bgr kInk{235, 240, 245};
    const std::vector<Placed> placed_{
        {"天罡剑圣", 30, 20}, {"赤焰", 200, 20}, {"九天玄女", 330, 20}, {"3级", 60, 60}};
    TempFolder folder_;
    std::unique_ptr<FontRenderer> font_;
    BgrPicture picture_;
    std::string dictionary_;
};

TEST_F(ShopPictureTest, ReadsBackExactlyWithGlyphPositions) {
    const std::string path = Save("shop.png");
    const ToolResult result = Recognize(path, {"--glyphs"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> expected{"天罡剑圣赤焰九天玄女3级"};
    for (const std::string& line : GlyphLines(*font_, placed_)) expected.push_back(line);
    EXPECT_EQ(Lines(result.out), expected);
    EXPECT_EQ(result.err, "");

    const ToolResult separated = Recognize(path, {"--separator", "|"});
    EXPECT_EQ(separated.out, "天罡剑圣赤焰九天玄女|3级|\n");
}

TEST_F(ShopPictureTest, RectangleGivesClientCoordinates) {
    const std::string path = Save("shop.png");
    // x 190..519 (x2 beyond the picture reaches its last column), rows 0..50.
    const ToolResult result = Recognize(path, {"--glyphs", "--rect", "190,0,5000,50"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> expected{"赤焰九天玄女"};
    for (const std::string& line : GlyphLines(*font_, {placed_[1], placed_[2]})) {
        expected.push_back(line);
    }
    EXPECT_EQ(Lines(result.out), expected);

    // A rectangle that cuts through a name reads only the whole glyphs inside it.
    const ToolResult cut = Recognize(path, {"--rect", "40,0,519,89"});
    EXPECT_EQ(cut.out, "罡剑圣赤焰九天玄女3级\n");
}

TEST_F(ShopPictureTest, FuzzyMatchingReadsADamagedPicture) {
    // Every glyph loses one pixel and gains a stray one next to it.
    for (const std::string& line : GlyphLines(*font_, placed_)) {
        std::istringstream in(line);
        std::string text;
        int left = 0, top = 0, right = 0, bottom = 0;
        in >> text >> left >> top >> right >> bottom;
        bool removed = false;
        for (int y = top + 4; y <= bottom && !removed; ++y) {
            for (int x = left; x <= right && !removed; ++x) {
                if (picture_.Pixel(x, y)[0] == kInk.blue) {
                    picture_.Set(x, y, {30, 30, 30});
                    removed = true;
                }
            }
        }
        ASSERT_TRUE(removed) << text;
        picture_.Set(left + (right - left) / 2, bottom - 1, kInk);
    }
    const std::string path = Save("damaged.png");
    EXPECT_NE(Recognize(path, {}).out, "天罡剑圣赤焰九天玄女3级\n");
    const ToolResult fuzzy = Recognize(path, {"--similarity", "0.95", "--glyphs"});
    ASSERT_EQ(fuzzy.exitCode, 0) << fuzzy.err;
    std::vector<std::string> expected{"天罡剑圣赤焰九天玄女3级"};
    for (const std::string& line : GlyphLines(*font_, placed_)) expected.push_back(line);
    EXPECT_EQ(Lines(fuzzy.out), expected);
}

TEST_F(ShopPictureTest, InvertReadsDarkTextOnLight) {
    picture_ = BgrPicture::Filled(200, 40, {230, 225, 220});
    Draw({"赤焰3级", 10, 8}, {20, 25, 30});
    const std::string path = Save("light.png");
    EXPECT_EQ(Recognize(path, {}).out, "\n");
    EXPECT_EQ(Recognize(path, {"--invert"}).out, "赤焰3级\n");
}

TEST_F(ShopPictureTest, FindReturnsTheFirstListedNamePresent) {
    const std::string path = Save("shop.png");
    const std::vector<std::string> glyphs = GlyphLines(*font_, placed_);
    struct Case {
        std::string names;
        std::string out;
        int exitCode;
    };
    const Case cases[] = {
        // Listed first wins, although 天罡剑圣 stands further left.
        {"赤焰|天罡剑圣", "200 20 1\n", 0},
        {"云雀|九天玄女", "330 20 2\n", 0},
        {"3级", "60 60 1\n", 0},
        {"云雀", "-1 -1 -1\n", 1},
        {"", "-1 -1 -1\n", 1},
    };
    for (const Case& c : cases) {
        const ToolResult result = RunOcr({"find", "--dict", dictionary_, "--names", c.names,
                                          "--colour", "#121", "--similarity", "0.95", path});
        EXPECT_EQ(result.out, c.out) << c.names;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.names << ": " << result.err;
    }
    const ToolResult outside = RunOcr({"find", "--dict", dictionary_, "--names", "赤焰", "--colour",
                                       "#121", "--rect", "300,0,519,89", path});
    EXPECT_EQ(outside.out, "-1 -1 -1\n");
    EXPECT_EQ(outside.exitCode, 1);
}

// Whole-cell glyphs keep a flat glyph like 一 from being found inside 二, 三
// or 王, and narrow digits from being found inside wide characters.
TEST_F(ShopPictureTest, FlatAndNarrowGlyphsAreNotFoundInsideOthers) {
    TempFolder folder;
    const std::string dictionary = folder.Path("flat.txt");
    const ToolResult made = RunOcr({"mkdict", "--font", kFont, "--pixel-size", "16", "--chars",
                                    "一二三王十土1", "-o", dictionary});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    picture_ = BgrPicture::Filled(300, 30, {15, 15, 15});
    Draw({"王三一二土十1一", 7, 5}, kInk);
    const std::string path = Save("flat.png");
    std::vector<std::string> expected{"王三一二土十1一"};
    for (const std::string& line : GlyphLines(*font_, {{"王三一二土十1一", 7, 5}})) {
        expected.push_back(line);
    }
    const ToolResult exact =
        RunOcr({"recognize", "--dict", dictionary, "--colour", "#121", "--glyphs", path});
    EXPECT_EQ(Lines(exact.out), expected) << exact.err;
    // Fuzzy matching reads the same text; a flat glyph right after an empty
    // column may be placed one column early (the shift costs it only a few
    // mismatches, and the scan goes left to right).
    const ToolResult fuzzy = RunOcr(
        {"recognize", "--dict", dictionary, "--colour", "#121", "--similarity", "0.95", path});
    EXPECT_EQ(fuzzy.out, expected[0] + "\n") << fuzzy.err;
}

// The sample dictionary (sample/glyphs.txt) reads every name the features
// compare with, drawn as the practice shop draws them, at the features'
// similarity.
TEST_F(ShopPictureTest, SampleDictionaryReadsEveryRosterItemAndLevelText) {
    TempFolder folder;
    const std::string dictionary = folder.Path("pzzk.txt");
    const ToolResult made = RunOcr({"mkdict", "--font", kFont, "--pixel-size", "16", "--chars-file",
                                    KELVANE_SOURCE_DIR "/sample/glyphs.txt", "-o", dictionary});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.err, "");

    std::vector<std::string> names{"3级", "4级", "5级", "6级", "7级", "8级", "9级"};
    for (const char* file : {"/sample/roster.txt", "/sample/items.txt"}) {
        std::istringstream in(testing::ReadBytes(std::string(KELVANE_SOURCE_DIR) + file));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] != '#') names.push_back(line.substr(0, line.find(' ')));
        }
    }
    // Five names a row, 100 px apart, rows 30 px apart.
    const int rows = static_cast<int>(names.size() + 4) / 5;
    picture_ = BgrPicture::Filled(520, rows * 30 + 10, {30, 32, 28});
    std::string expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        Draw({names[i], 8 + static_cast<int>(i % 5) * 100, 6 + static_cast<int>(i / 5) * 30}, kInk);
        expected += names[i];
        if (i % 5 == 4 || i + 1 == names.size()) expected += "/";
    }
    const std::string path = Save("sample.png");
    for (const std::string similarity : {"1", "0.95"}) {
        const ToolResult result = RunOcr({"recognize", "--dict", dictionary, "--colour", "#121",
                                          "--similarity", similarity, "--separator", "/", path});
        EXPECT_EQ(result.out, expected + "\n") << similarity << result.err;
    }
}

TEST_F(ShopPictureTest, BadInputIsOneLineAndExitTwo) {
    const std::string path = Save("shop.png");
    testing::WriteBytes(folder_.Path("corrupt.png"),
                        "\x89PNG\r\n\x1a\ngarbage after the signature");
    picture_ = BgrPicture::Filled(kMaxPictureSide + 1, 1, {});
    const std::string tooWide = Save("wide.png");
    const std::string missing = folder_.Path("missing.png");
    const std::string corrupt = folder_.Path("corrupt.png");
    const std::string noDict = folder_.Path("nothing.txt");
    // One colour more than a list may hold.
    std::string longColourList = "FFFFFF-101010";
    for (std::size_t i = 0; i < engine::kMaxColourItems; ++i) longColourList += "|F0F0F0";
    const std::vector<std::vector<std::string>> cases{
        {"recognize", "--dict", dictionary_, "--colour", "#121", missing},
        {"recognize", "--dict", dictionary_, "--colour", "#121", corrupt},
        {"recognize", "--dict", dictionary_, "--colour", "#121", tooWide},
        {"recognize", "--dict", noDict, "--colour", "#121", path},
        {"recognize", "--dict", folder_.Path(""), "--colour", "#121", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--rect", "1,2,3", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--rect", "1,2,3,x", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--rect", "1,2,3,4,5", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--rect", "", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--similarity", "high", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--similarity", "0.9x", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--similarity", "95", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--similarity", "nan", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--similarity"},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--colour", "#99", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121", "--shine", path},
        {"recognize", "--dict", dictionary_, "--colour", "#121"},
        {"recognize", "--dict", dictionary_, "--colour", "#121", path, path},
        {"recognize", "--dict", dictionary_, path},
        {"recognize", "--colour", "#121", path},
        {"find", "--dict", dictionary_, "--colour", "#121", path},
        {"find", "--dict", noDict, "--names", "赤焰", "--colour", "#121", path},
        {"find", "--dict", dictionary_, "--names", "赤焰", "--colour", "#121", "--rect", "a", path},
        {"recognize", "--dict", dictionary_, "--colour", longColourList, path},
        {"find", "--dict", dictionary_, "--names", "赤焰", "--colour", longColourList, path},
        {"learn", "--dict", folder_.Path("new.txt"), "--colour", longColourList, "--text", "赤焰",
         path},
        {"scan", path},
        {},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        const ToolResult result = RunOcr(args);
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        ASSERT_FALSE(result.err.empty()) << shown;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << shown << ": " << result.err;
        EXPECT_TRUE(result.err.starts_with("kelvane-ocr: ")) << result.err;
    }
}

// A FIFO would block a read for good and a device never end: pictures,
// dictionaries and plans must be regular files, and anything else is
// refused before a byte is read.
TEST_F(ShopPictureTest, SpecialFilesAreRefusedAtOnce) {
    const std::string path = Save("shop.png");
    const std::string fifo = folder_.Path("pipe.png");
    const std::string zero = folder_.Path("zero.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string plan = folder_.Path("plan.txt");
    testing::WriteBytes(plan, "pipe.png 0,0,10,10 #121 赤焰\n");
    const std::vector<std::vector<std::string>> cases{
        {"recognize", "--dict", dictionary_, "--colour", "#121", fifo},
        {"recognize", "--dict", dictionary_, "--colour", "#121", zero},
        {"recognize", "--dict", fifo, "--colour", "#121", path},
        {"recognize", "--dict", zero, "--colour", "#121", path},
        {"find", "--dict", fifo, "--names", "赤焰", "--colour", "#121", path},
        {"learn", "--dict", fifo, "--colour", "#121", "--text", "赤焰", path},
        {"learn", "--dict", zero, "--colour", "#121", "--text", "赤焰", path},
        {"learn", "--dict", folder_.Path("new.txt"), "--colour", "#121", "--text", "赤焰", fifo},
        {"learn", "--dict", folder_.Path("new.txt"), "--plan", fifo},
        {"learn", "--dict", folder_.Path("new.txt"), "--plan", plan},
        {"check", "--dict", fifo, "--plan", plan},
        {"encipher", "--password", "p4ssw0rd1234", zero, folder_.Path("out.enc")},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        const ToolResult result = RunOcr(args);
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << shown << ": " << result.err;
        EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("new.txt")));
}

// Chunks that claim more than a picture holds never make the decoder set
// memory aside: with allocations over 64 MiB fatal (in the sanitizer
// build), a 58-byte file whose text chunk claims 2 GiB is one line, exit 2
// (the signature, the header of a 2 x 2 picture, then the text chunk).
TEST_F(ShopPictureTest, PicturesThatClaimHugeChunksAreRefusedCheaply) {
    const std::string hex =
        "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a737ffffff074455874436f6d6d"
        "656e740068656c6c6fe6ffae24";
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    const std::string hostile = folder_.Path("hostile.png");
    testing::WriteBytes(hostile, bytes);
    const ToolResult result =
        RunOcr({"recognize", "--dict", dictionary_, "--colour", "#121", hostile},
               {"ASAN_OPTIONS=max_allocation_size_mb=64:allocator_may_return_null=0"});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_NE(result.err.find("cut short or damaged"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace kelvane::ocr
