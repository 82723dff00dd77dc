// kelvane-ocr learn and check as a dictionary maker runs them, on PNG files
// that Qt's painter drew and wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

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
    EXPECT_EQ(Lines(ReadBytes(dictionary)).size(), 9u);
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
    ASSERT_EQ(learned.exitCode, 0) << learned.err;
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
    EXPECT_EQ(checked.out,
              "exact line 1 (二.png) 青狐\n"
              "exact line 2 (二.png) 赤岚\n"
              "2 exact of 2\n");

    // 铁牛 was never learned.
    WriteBytes(folder.Path("check.txt"), "三.png " + third.rects[0] + " #121 铁牛\n");
    checked = RunOcr({"check", "--dict", dictionary, "--plan", folder.Path("check.txt")});
    EXPECT_EQ(checked.exitCode, 1) << checked.err;
    EXPECT_EQ(checked.out,
              "miss  line 1 (三.png) 铁牛 -> (nothing)\n"
              "missed characters (character, times, plan lines):\n"
              "  牛 1 1\n"
              "  铁 1 1\n"
              "0 exact of 1\n");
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
             {good + "shop.png " + strip.rects[1] + " #121\n", "plan line 2"}}) {
        WriteBytes(folder.Path("plan.txt"), plan);
        for (const char* command : {"learn", "check"}) {
            const ToolResult result =
                RunOcr({command, "--dict", dictionary, "--plan", folder.Path("plan.txt")});
            EXPECT_EQ(result.exitCode, 2) << command << ' ' << reason;
            EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
            EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
        }
        EXPECT_EQ(ReadBytes(dictionary), "FFE$|$0.0.11$11\r\n");
    }
}

}  // namespace
}  // namespace kelvane::testing
