// kelvane-ocr learn and check as a dictionary maker runs them, on PNG files
// that Qt's painter drew and wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <sstream>

#include "engine/dictionary.h"
#include "glyphs/painted_text.h"
#include "tools/tool_process.h"

namespace kelvane::testing {
namespace {

constexpr const char* kPassword = "pw12345678ab";

std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A card strip of three names, each on a plate of its own brightness.
struct Strip {
    std::string names[3];
    std::string rects[3];  // "X1,Y1,X2,Y2" of each card
};

Strip PaintStrip(const std::string& path, const std::string& a, const std::string& b,
                 const std::string& c, int greyShift) {
    PaintedPicture picture(400, 50);
    Strip strip{{a, b, c}, {}};
    for (int i = 0; i < 3; ++i) {
        const int left = 10 + i * 130;
        picture.Plate(left, 3, left + 119, 46, 45 + greyShift + i * 8, 35 + greyShift);
        picture.Text({strip.names[i], left + 8 + i * 3, 12 + i, 0xF0C060, true});
        strip.rects[i] = std::to_string(left) + ",3," + std::to_string(left + 119) + ",46";
    }
    picture.Save(path);
    return strip;
}

class LearnTool : public ::testing::Test {
  protected:
    TempFolder folder;
    std::string dictionary = folder.Path("字典.txt");
    std::string picture = folder.Path("商店.png");
    Strip strip = PaintStrip(picture, "星河游侠", "6级", "川小儿", 0);

    ToolResult Learn(int card, const std::string& text, const std::vector<std::string>& more = {},
                     const std::vector<std::string>& environment = {}) {
        std::vector<std::string> args = {"learn",  "--dict", dictionary, "--colour",       "#121",
                                         "--text", text,     "--rect",   strip.rects[card]};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(picture);
        return RunOcr(args, environment);
    }
    ToolResult Read(int card, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {"recognize", "--dict", dictionary,
                                         "--colour",  "#121",   "--similarity",
                                         "0.95",      "--rect", strip.rects[card]};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(picture);
        return RunOcr(args);
    }
};

TEST_F(LearnTool, LearnsEachGlyphOnceAndReadsTheTextBack) {
    ToolResult learned = Learn(0, "星河游侠");
    ASSERT_EQ(learned.exitCode, 0) << learned.err;
    EXPECT_EQ(learned.out, "learned 4 glyphs (4 new, 0 known) for 星河游侠\n");
    learned = Learn(0, "星河 游侠");
    EXPECT_EQ(learned.out, "learned 4 glyphs (0 new, 4 known) for 星河 游侠\n");
    ASSERT_EQ(Learn(1, "6级").exitCode, 0);
    ASSERT_EQ(Learn(2, "川小儿").exitCode, 0);

    for (int card = 0; card < 3; ++card) {
        const ToolResult read = Read(card);
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, strip.names[card] + "\n");
    }
    // Nine glyphs, after the line that asks for the sub-pixel comparison.
    const auto lines = Lines(ReadBytes(dictionary));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front(), std::string(engine::kSubPixelMark) + "\r");
}

TEST_F(LearnTool, KeepsAnEncipheredDictionaryEnciphered) {
    const std::vector<std::string> password = {"KELVANE_DICTIONARY_PASSWORD=" +
                                               std::string(kPassword)};
    ASSERT_EQ(Learn(0, "星河游侠", {}, password).exitCode, 0);
    ASSERT_EQ(Learn(1, "6级", {}, password).exitCode, 0);
    EXPECT_TRUE(ReadBytes(dictionary).starts_with("\xDD\xFF\xF3\xDE\xDD"));
    const ToolResult read = Read(1, {"--password", kPassword});
    EXPECT_EQ(read.out, "6级\n");
}

TEST_F(LearnTool, BadInputChangesNothing) {
    ASSERT_EQ(Learn(0, "星河游侠", {}, {"KELVANE_DICTIONARY_PASSWORD=" + std::string(kPassword)})
                  .exitCode,
              0);
    const std::string before = ReadBytes(dictionary);
    WriteBytes(folder.Path("file"), "a file, not a folder");
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const std::string card = strip.rects[1];
    const std::vector<Case> cases = {
        {{"--rect", "390,3,400,46", "--text", "6级"}, "not inside"},
        {{"--rect", card, "--text", ""}, "empty"},
        {{"--rect", card, "--text", "6😀"}, "not GBK"},
        {{"--rect", card, "--text", "6级级"}, "characters"},
        // Texts the card does not show: one more, a swap, a Chinese
        // character for the digit.
        {{"--rect", strip.rects[0], "--text", "星河游侠岚"}, "characters"},
        {{"--rect", card, "--text", "级6"}, "Chinese"},
        {{"--rect", card, "--text", "赤级"}, "Chinese"},
        {{"--rect", "5,0,9,2", "--text", "6级"}, "nothing"},
        {{"--rect", card, "--text", "6级", "--password", "wrongpasswrd"}, "password"},
        {{"--rect", card, "--text", "6级", "--password", ""}, "enciphered"},
        {{"--rect", card, "--text", "6级", "--dict", folder.Path("file/d.txt")}, "cannot write"},
        {{"--rect", card, "--text", "6级", "missing.png"}, "missing.png"},
        {{"--rect", card, "--text", "6级", "--plan", "plan.txt"}, "not taken with --plan"},
        {{"--rect", card}, "--text"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"learn", "--colour", "#121"};
        bool dictionaryGiven = false;
        bool pictureGiven = false;
        for (const std::string& arg : c.args) {
            dictionaryGiven |= arg == "--dict";
            pictureGiven |= arg.ends_with(".png");
        }
        if (!dictionaryGiven) args.insert(args.end(), {"--dict", dictionary});
        bool passwordGiven = false;
        for (const std::string& arg : c.args) passwordGiven |= arg == "--password";
        if (!passwordGiven) args.insert(args.end(), {"--password", kPassword});
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (!pictureGiven) args.push_back(picture);
        const ToolResult result = RunOcr(args);
        EXPECT_EQ(result.exitCode, 2) << c.reason;
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ReadBytes(dictionary), before) << c.reason;
    }
}

TEST(LearnPlan, LearnsAPlanAndCheckFindsWhatIsMissing) {
    TempFolder folder;
    const Strip first = PaintStrip(folder.Path("一.png"), "赤焰", "青岚", "白狐", 0);
    const Strip second = PaintStrip(folder.Path("二.png"), "青狐", "白焰", "赤岚", 20);
    const Strip third = PaintStrip(folder.Path("三.png"), "铁牛", "赤狐", "青焰", 10);
    const std::string learnPlan =
        "# the first two evenings\r\n"
        "一.png " +
        first.rects[0] +
        " #121 赤焰\r\n"
        "一.png " +
        first.rects[1] +
        " #121 青岚\r\n"
        "一.png " +
        first.rects[2] +
        " #121 白狐\r\n"
        "二.png " +
        second.rects[0] +
        " #121 青狐\r\n"
        "二.png " +
        second.rects[1] +
        " #121 白焰 狐\r\n"  // three characters, two glyphs
        "二.png " +
        second.rects[2] + " #121 赤岚\r\n";
    WriteBytes(folder.Path("learn.txt"), learnPlan);
    const std::string dictionary = folder.Path("pzzk.txt");
    const ToolResult learned =
        RunOcr({"learn", "--dict", dictionary, "--plan", folder.Path("learn.txt")});
    // Some samples refused: the others are learned, and the exit code says so.
    ASSERT_EQ(learned.exitCode, 1) << learned.err;
    // Ten glyphs at most; a variant may repeat one already learned.
    EXPECT_THAT(learned.out,
                ::testing::MatchesRegex("learned 6 samples: ([6-9]|10) glyphs added, 1 samples "
                                        "refused\n"));
    EXPECT_NE(learned.err.find("line 6 (二.png) 白焰 狐"), std::string::npos) << learned.err;

    // The second evening's own samples read back exactly.
    WriteBytes(folder.Path("check.txt"), "二.png " + second.rects[0] + " #121 青狐\n" + "二.png " +
                                             second.rects[2] + " #121 赤岚\n");
    ToolResult checked =
        RunOcr({"check", "--dict", dictionary, "--plan", folder.Path("check.txt")});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_THAT(checked.out, ::testing::MatchesRegex("exact line 1 \\(二.png\\) 青狐\n"
                                                     "exact line 2 \\(二.png\\) 赤岚\n"
                                                     "variants held \\(character, variants\\):\n"
                                                     "(  (青|狐|赤|岚) [1-3]\n){4}"
                                                     "2 exact of 2\n"));

    // 铁牛 was never learned; 赤 and 狐 are, but only at 16 px: at 20 px they
    // are misses of characters the dictionary holds in other shapes.
    PaintedPicture larger(400, 50);
    larger.Plate(10, 3, 129, 46, 45, 35);
    larger.Text({"铁牛", 18, 12}, 20);
    larger.Plate(140, 3, 259, 46, 45, 35);
    larger.Text({"赤狐", 148, 12}, 20);
    larger.Save(folder.Path("大.png"));
    WriteBytes(folder.Path("check.txt"),
               "大.png 10,3,129,46 #121 铁牛\n"
               "大.png 140,3,259,46 #121 赤狐\n");
    checked = RunOcr({"check", "--dict", dictionary, "--plan", folder.Path("check.txt")});
    EXPECT_EQ(checked.exitCode, 1) << checked.err;
    EXPECT_THAT(checked.out, ::testing::HasSubstr("missed characters (character, times, plan "
                                                  "lines, variants held):\n"));
    EXPECT_THAT(checked.out, ::testing::HasSubstr("  牛 1 1 0 (not held)\n"));
    EXPECT_THAT(checked.out, ::testing::HasSubstr("  铁 1 1 0 (not held)\n"));
    EXPECT_THAT(checked.out,
                ::testing::ContainsRegex("  赤 1 2 [1-3] \\(held in other shapes\\)\n"));
    EXPECT_THAT(checked.out,
                ::testing::ContainsRegex("  狐 1 2 [1-3] \\(held in other shapes\\)\n"));
    // Fewest variants first.
    EXPECT_THAT(checked.out,
                ::testing::ContainsRegex("variants held \\(character, variants\\):\n"
                                         "  (铁|牛) 0\n  (铁|牛) 0\n  (赤|狐) [1-3]\n"));
}

// Exit 0 only when every sample was learned or known, 1 when some were
// refused, 2 for a plan or file that cannot be used.
TEST(LearnPlan, ExitCodeSaysWhetherEverySampleWasLearned) {
    TempFolder folder;
    const Strip strip = PaintStrip(folder.Path("shop.png"), "赤焰", "青岚", "白狐", 0);
    const std::string dictionary = folder.Path("pzzk.txt");
    const auto sample = [&](int card, const std::string& text) {
        return "shop.png " + strip.rects[card] + " #121 " + text + "\n";
    };
    for (const auto& [plan, code] :
         std::vector<std::pair<std::string, int>>{{sample(0, "赤焰") + sample(1, "青岚"), 0},
                                                  {sample(0, "赤焰"), 0},  // known again
                                                  {sample(0, "赤焰") + sample(2, "白狐白狐"), 1},
                                                  {sample(1, "青岚青岚") + sample(2, "白"), 1},
                                                  {sample(2, "白狐") + sample(1, "青\x01岚"), 2},
                                                  {"# nothing to learn\n", 0}}) {
        WriteBytes(folder.Path("plan.txt"), plan);
        const ToolResult result =
            RunOcr({"learn", "--dict", dictionary, "--plan", folder.Path("plan.txt")});
        EXPECT_EQ(result.exitCode, code) << plan << result.err;
    }
    // The malformed plan learned nothing: 白狐 was never added.
    WriteBytes(folder.Path("plan.txt"), sample(2, "白狐"));
    EXPECT_THAT(RunOcr({"learn", "--dict", dictionary, "--plan", folder.Path("plan.txt")}).out,
                ::testing::StartsWith("learned 1 samples: 2 glyphs added"));
}

// What a dictionary holds speaks against a sample whose characters are
// swapped, even where the picture alone cannot tell (two characters of one
// width): in a plan, the samples before it speak too. The refusal names
// the sample and says what was read, and nothing of the sample is added.
TEST(LearnPlan, RefusesASwapThatKnownCharactersTell) {
    TempFolder folder;
    const Strip first = PaintStrip(folder.Path("a.png"), "赤焰", "青岚", "白狐", 0);
    const Strip second = PaintStrip(folder.Path("b.png"), "焰赤", "青岚", "赤焰", 20);
    const std::string dictionary = folder.Path("pzzk.txt");
    WriteBytes(folder.Path("plan.txt"), "a.png " + first.rects[0] + " #121 赤焰\n" + "b.png " +
                                            second.rects[2] + " #121 焰赤\n" + "b.png " +
                                            second.rects[0] + " #121 焰赤\n");
    const ToolResult planned =
        RunOcr({"learn", "--dict", dictionary, "--plan", folder.Path("plan.txt")});
    EXPECT_EQ(planned.exitCode, 1) << planned.err;
    EXPECT_THAT(planned.err,
                ::testing::HasSubstr("learn: line 2 (b.png) 焰赤: the dictionary reads 赤焰"));
    EXPECT_THAT(planned.out, ::testing::StartsWith("learned 3 samples: "));
    EXPECT_THAT(planned.out, ::testing::HasSubstr(" glyphs added, 1 samples refused"));
    // A single sample: refused, exit 2, the file as it was; the card reads
    // as drawn.
    const std::string before = ReadBytes(dictionary);
    const ToolResult single = RunOcr({"learn", "--dict", dictionary, "--colour", "#121", "--text",
                                      "焰赤", "--rect", second.rects[2], folder.Path("b.png")});
    EXPECT_EQ(single.exitCode, 2);
    EXPECT_THAT(single.err, ::testing::HasSubstr("learn: 焰赤: the dictionary reads 赤焰"));
    EXPECT_EQ(ReadBytes(dictionary), before);
    const ToolResult read =
        RunOcr({"recognize", "--dict", dictionary, "--colour", "#121", "--similarity", "0.95",
                "--rect", second.rects[2], folder.Path("b.png")});
    EXPECT_THAT(read.out, ::testing::HasSubstr("赤焰"));
}

// Two learners on one dictionary at once: each reads the file as it is
// under its lock, so neither loses the other's glyphs.
TEST(LearnPlan, TwoLearnersAtOnceLoseNoGlyph) {
    TempFolder folder;
    const Strip strip = PaintStrip(folder.Path("shop.png"), "星河游侠", "铁甲", "川小儿", 0);
    WriteBytes(folder.Path("a.txt"), "shop.png " + strip.rects[0] + " #121 星河游侠\n");
    WriteBytes(folder.Path("b.txt"), "shop.png " + strip.rects[2] + " #121 川小儿\n");
    for (const char* password : {"", kPassword}) {
        for (int round = 0; round < 8; ++round) {
            const std::string dictionary = folder.Path("pzzk" + std::to_string(round) + ".txt");
            const std::vector<std::string> environment = {"KELVANE_DICTIONARY_PASSWORD=" +
                                                          std::string(password)};
            auto second = std::async(std::launch::async, [&] {
                return RunOcr({"learn", "--dict", dictionary, "--plan", folder.Path("b.txt")},
                              environment);
            });
            const ToolResult first = RunOcr(
                {"learn", "--dict", dictionary, "--plan", folder.Path("a.txt")}, environment);
            ASSERT_EQ(first.exitCode, 0) << first.err;
            ASSERT_EQ(second.get().exitCode, 0);
            WriteBytes(folder.Path("check.txt"), "shop.png " + strip.rects[0] + " #121 星河游侠\n" +
                                                     "shop.png " + strip.rects[2] +
                                                     " #121 川小儿\n");
            const ToolResult checked = RunOcr(
                {"check", "--dict", dictionary, "--plan", folder.Path("check.txt")}, environment);
            EXPECT_THAT(checked.out, ::testing::HasSubstr("2 exact of 2")) << password << round;
            std::remove(dictionary.c_str());
        }
    }
}

TEST(LearnPlan, AMalformedPlanChangesNothing) {
    TempFolder folder;
    const Strip strip = PaintStrip(folder.Path("shop.png"), "赤焰", "青岚", "白狐", 0);
    const std::string dictionary = folder.Path("pzzk.txt");
    WriteBytes(dictionary, "FFE$|$0.0.11$11\r\n");
    const std::string good = "shop.png " + strip.rects[0] + " #121 赤焰\n";
    for (const auto& [plan, reason] : std::vector<std::pair<std::string, std::string>>{
             {good + "shop.png 1,2,3 #121 青岚\n", "plan line 2"},
             {good + "gone.png " + strip.rects[1] + " #121 青岚\n", "gone.png"},
             {good + "shop.png " + strip.rects[1] + " #121\n", "plan line 2"},
             {good + "shop.png " + strip.rects[1] + " #121 青\x01岚\n", "control character"},
             {good + "shop.png " + strip.rects[1] + " #121 青" + std::string(1, '\0') + "岚\n",
              "control character"},
             {good + "shop.png " + strip.rects[1] + " #121 " + std::string(1 << 20, 'A') + "\n",
              "longer than a line"},
             {good + "shop.png " + std::string(1 << 20, '9') + " #121 青岚\n", "plan line 2"}}) {
        WriteBytes(folder.Path("plan.txt"), plan);
        for (const char* command : {"learn", "check"}) {
            const ToolResult result =
                RunOcr({command, "--dict", dictionary, "--plan", folder.Path("plan.txt")});
            EXPECT_EQ(result.exitCode, 2) << command << ' ' << reason;
            EXPECT_EQ(Lines(result.err).size(), 1u) << result.err.substr(0, 500);
            EXPECT_LT(result.err.size(), 600u);
            EXPECT_NE(result.err.find(reason), std::string::npos) << result.err.substr(0, 500);
        }
        EXPECT_EQ(ReadBytes(dictionary), "FFE$|$0.0.11$11\r\n");
    }
}

}  // namespace
}  // namespace kelvane::testing
