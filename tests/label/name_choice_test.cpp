// Choosing a roster name from four reads that may each be wrong: a name is
// chosen only when the reads leave no doubt.
#include <gtest/gtest.h>

#include "label/name_choice.h"

namespace kelvane::label {
namespace {

struct Case {
    const char* what;
    std::vector<LineRead> reads;
    double lineWidthInHeights;
    const char* chosen;  // null: refused
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class NameChoiceTest : public ::testing::TestWithParam<Case> {};

const Roster& TestRoster() {
    static const Roster roster = [] {
        Roster made;
        for (const char* name : {"赤焰", "青岚", "青藤", "雪狼", "烈阳女皇", "紫霞仙子", "6级",
                                 "7级", "月兔", "风铃"}) {
            made.names.push_back({name, "", NameKind::kAny});
        }
        return made;
    }();
    return roster;
}

TEST_P(NameChoiceTest, ChoosesOnlyWithoutDoubt) {
    const Case& c = GetParam();
    const NameChoice choice =
        ChooseName(c.reads, c.lineWidthInHeights, TestRoster().Of(NameKind::kAny));
    if (c.chosen) {
        ASSERT_NE(choice.name, nullptr) << choice.refusal;
        EXPECT_EQ(choice.name->utf8, c.chosen);
    } else {
        EXPECT_EQ(choice.name, nullptr) << choice.name->utf8;
        EXPECT_FALSE(choice.refusal.empty());
        EXPECT_EQ(choice.refusal.find('\n'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, NameChoiceTest,
    ::testing::Values(
        Case{"all four read it", {"雪狼\n", "雪狼\n", "雪 狼\n", "雪狼\n"}, 2.1, "雪狼"},
        Case{"one read, the others noise", {"", "~!\n", "烈阳女皇\n", "烈"}, 4.2, "烈阳女皇"},
        Case{"one character misread", {"紫霞仙了\n", "", "", ""}, 4.0, "紫霞仙子"},
        Case{"a digit and a Chinese character", {"6级\n", "", "", ""}, 1.45, "6级"},
        Case{"one edit from two names", {"青网", "青网", "", ""}, 2.0, nullptr},
        Case{"reads name two names", {"赤焰", "雪狼", "", ""}, 2.0, nullptr},
        Case{"nothing near a name", {"天空", "大地", "", ""}, 2.0, nullptr},
        Case{"read too short for the line", {"雪狼", "", "", ""}, 3.1, nullptr},
        // A name missing from the roster one character longer than one in it:
        // the read is exact, but the roster's name does not fit the line.
        Case{"name not in the roster", {"赤焰龙", "赤焰龙", "赤焰龙", "赤焰龙"}, 3.0, nullptr},
        Case{"nothing read", {"", "", "", ""}, 2.0, nullptr},
        // 赤炎 is not in the roster and one edit from 赤焰 alone.
        Case{"reads agree on a name not in the roster", {"赤炎", "赤炎", "", ""}, 2.0, nullptr},
        Case{"misread once, read right once", {"赤炎", "赤焰", "", ""}, 2.0, "赤焰"},
        Case{"misread alike twice, read right once", {"赤炎", "赤炎", "赤焰", ""}, 2.0, "赤焰"},
        // The recogniser weighed 兔 beside 免: the agreeing misread supports 月兔.
        Case{"misread alike, the name among the choices",
             {LineRead("月免", {U"月", U"免兔"}), LineRead("月免", {U"月", U"免"}), "", ""},
             2.0,
             "月兔"},
        Case{"a name missing from the roster read right",
             {"风暴", "风暴", "风暴", "风暴"},
             2.0,
             nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char c : std::string(info.param.what)) name += std::isalnum(c) ? c : '_';
        return name;
    });

TEST(NameCharacters, KeepsWhatNamesAreMadeOf) {
    EXPECT_EQ(NameCharacters(" 6 级,\n"), U"6级");
    EXPECT_EQ(NameCharacters("紫霞\xE4"), U"紫霞");  // a cut-off character is dropped
    EXPECT_EQ(EditDistance(U"紫霞仙子", U"紫仙子"), 1);
    EXPECT_EQ(EditDistance(U"青岚", U"青藤"), 1);
    EXPECT_EQ(EditDistance(U"", U"雪狼"), 2);
}

}  // namespace
}  // namespace kelvane::label
