// kelvane-ocr label as a dictionary maker runs it, with the real recogniser,
// on shops Qt's painter drew: rosters larger than the shop, a name missing
// from the roster, a sold card. What it names must be right; what it cannot
// tell it refuses; its plan is learned from as it stands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "label/painted_shop.h"
#include "tools/tool_process.h"

namespace kelvane::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct PlanLine {
    std::string picture;
    glyphs::Area box;
    std::string colour;
    std::string name;
};

PlanLine ParsePlanLine(const std::string& line) {
    std::istringstream in(line);
    PlanLine parsed;
    std::string box;
    in >> parsed.picture >> box >> parsed.colour >> parsed.name;
    std::sscanf(box.c_str(), "%d,%d,%d,%d", &parsed.box.x1, &parsed.box.y1, &parsed.box.x2,
                &parsed.box.y2);
    return parsed;
}

class LabelTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // A run directory with more champions and items than a shop shows,
        // near neighbours (青岚 and 青藤) among them.
        for (const char* hero : {"雪狼", "烈阳女皇", "紫霞仙子", "赤焰", "青岚", "青藤", "铁骑统领",
                                 "白狐", "墨鸦", "九天玄女", "石卫", "山猫"}) {
            Touch("run/hero/" + std::string(hero) + ".png");
        }
        for (const char* item : {"暴风之剑", "反曲之弓", "女神之泪", "锁子甲"}) {
            Touch("run/equipment/" + std::string(item) + ".png");
        }
    }
    void Touch(const std::string& relative) {
        std::filesystem::create_directories(
            std::filesystem::path(folder.Path(relative)).parent_path());
        WriteBytes(folder.Path(relative), "");
    }

    TempFolder folder;
    std::string run = folder.Path("run");
};

TEST_F(LabelTool, NamesRightOrRefusesAndItsPlanIsLearned) {
    // 天马行空 is no champion of the roster; the third card is sold.
    std::vector<PaintedShop> shops;
    shops.push_back(PaintShop({"雪狼", "烈阳女皇", "", "天马行空", "紫霞仙子"}, 6, "暴风之剑", 1));
    shops.push_back(
        PaintShop({"九天玄女", "铁骑统领", "白狐", "墨鸦", "赤焰"}, 8, "女神之泪", 2, true));
    const std::string pictures[] = {folder.Path("商店1.png"), folder.Path("商店2.png")};
    shops[0].picture.Save(pictures[0]);
    shops[1].picture.Save(pictures[1]);

    const ToolResult labelled = RunOcr({"label", "--roster", run, pictures[0], pictures[1]});
    ASSERT_EQ(labelled.exitCode, 1) << labelled.err;  // the missing name is refused

    int named = 0;
    for (const std::string& line : Lines(labelled.out)) {
        const PlanLine plan = ParsePlanLine(line);
        const int shop = plan.picture == pictures[0] ? 0 : plan.picture == pictures[1] ? 1 : -1;
        ASSERT_GE(shop, 0) << line;
        const ShopText* text = shops[shop].TextAt(plan.box);
        ASSERT_NE(text, nullptr) << line;
        EXPECT_EQ(plan.name, text->utf8) << "a wrong name: " << line;
        EXPECT_EQ(plan.colour, text->utf8.ends_with("级") ? "#189"
                               : plan.box.y1 < 900        ? "#123"
                                                          : "#121")
            << line;
        ++named;
    }
    // Thirteen lines: nine champions, the levels and items of both shops, and
    // the unknown name. The recogniser misreads one (its reads name two
    // names), which is refused.
    const std::vector<std::string> errors = Lines(labelled.err);
    const auto refusedUnknown =
        std::count_if(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find("refused " + pictures[0]) != std::string::npos &&
                   e.find("(shop)") != std::string::npos;
        });
    EXPECT_GE(refusedUnknown, 1) << labelled.err;
    EXPECT_GE(named, 11) << labelled.out << labelled.err;
    EXPECT_THAT(labelled.err,
                ::testing::HasSubstr("lines on 2 pictures: " + std::to_string(named) + " named"));

    // The plan learns as it stands, and the dictionary then reads the names.
    WriteBytes(folder.Path("plan.txt"), labelled.out);
    const std::string dictionary = folder.Path("pzzk.txt");
    const ToolResult learned =
        RunOcr({"learn", "--dict", dictionary, "--plan", folder.Path("plan.txt")});
    ASSERT_EQ(learned.exitCode, 0) << learned.out << learned.err;
    const ToolResult checked =
        RunOcr({"check", "--dict", dictionary, "--plan", folder.Path("plan.txt")});
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
}

TEST_F(LabelTool, NamesSmallCharactersTheSimplifiedModelsMisread) {
    // At shop size the simplified models read 兔 as 免 and 骰 as other
    // characters in every form; the traditional model reads them, its
    // 幸運 turned into 幸运. 夜莺 is no roster name, one character from
    // 夜枭 and from 夜叉, and stays refused.
    for (const char* hero : {"月兔", "夜枭", "夜叉", "苍鹰", "天罡剑圣"})
        Touch("run/hero/" + std::string(hero) + ".png");
    Touch("run/equipment/幸运骰子.png");
    std::vector<PaintedShop> shops;
    std::vector<std::string> pictures;
    for (const int seed : {1, 2}) {
        shops.push_back(PaintShop({"月兔", "夜枭", "天罡剑圣", "夜莺", "苍鹰"}, 5, "幸运骰子", seed,
                                  seed % 2 == 1));
        pictures.push_back(folder.Path("商店" + std::to_string(seed) + ".png"));
        shops.back().picture.Save(pictures.back());
    }

    const ToolResult labelled = RunOcr({"label", "--roster", run, pictures[0], pictures[1]});
    ASSERT_EQ(labelled.exitCode, 1) << labelled.err;  // 夜莺 at least is refused
    std::map<std::string, int> named;
    for (const std::string& line : Lines(labelled.out)) {
        const PlanLine plan = ParsePlanLine(line);
        const std::size_t shop = plan.picture == pictures[0] ? 0 : 1;
        const ShopText* text = shops[shop].TextAt(plan.box);
        ASSERT_NE(text, nullptr) << line;
        EXPECT_EQ(plan.name, text->utf8) << "a wrong name: " << line;
        ++named[plan.name];
    }
    EXPECT_EQ(named["月兔"], 2) << labelled.out << labelled.err;
    EXPECT_EQ(named["幸运骰子"], 2) << labelled.out << labelled.err;
    EXPECT_EQ(named.count("夜莺"), 0u);
}

TEST_F(LabelTool, BadInputIsOneLineAndNoPlan) {
    const std::string picture = folder.Path("商店.png");
    PaintShop({"雪狼", "", "", "", ""}, 0, "", 0).picture.Save(picture);
    WriteBytes(folder.Path("not.png"), "not a picture");
    const std::vector<std::vector<std::string>> cases = {
        {"label", picture},
        {"label", "--roster", run, "--region", "board", picture},
        {"label", "--roster", run},
        {"label", "--roster", folder.Path("missing.txt"), picture},
        {"label", "--roster", run, folder.Path("missing.png")},
        // The first picture labels; the plan is still withheld.
        {"label", "--roster", run, picture, folder.Path("not.png")},
    };
    for (const auto& args : cases) {
        const ToolResult result = RunOcr(args);
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_EQ(result.out, "") << args.back();
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    }
}

}  // namespace
}  // namespace kelvane::testing
