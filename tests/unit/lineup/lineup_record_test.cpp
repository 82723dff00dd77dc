#include <gtest/gtest.h>

#include "lineup/lineup.h"
#include "text/gbk.h"

namespace {

using kelvane::lineup::LineupRecord;
using kelvane::lineup::SplitFields;
using kelvane::text::Gbk;

LineupRecord SampleRecord() {
    LineupRecord record;
    const char* const values[] = {"法师阵容", "紫电",   "赤焰",   "暴风之剑", "反曲之弓", "",
                                  "拳套",     "锁子甲", "金铲铲", "青岚",     "白狐",     "墨鸦",
                                  "石卫",     "柳笛",   "铁牛",   "12",       "玩家甲"};
    for (int i = 0; i < 17; ++i) record.SetField(i + 1, Gbk(values[i]));
    return record;
}

TEST(LineupRecordTest, TextFormJoinsSeventeenFieldsAndReadsBack) {
    const LineupRecord record = SampleRecord();
    const std::string text = record.ToText();
    EXPECT_EQ(text.rfind(Gbk("法师阵容|*紫电|*赤焰|*暴风之剑|*反曲之弓|*|*拳套"), 0), 0u);
    EXPECT_EQ(text.substr(text.size() - Gbk("|*12|*玩家甲").size()), Gbk("|*12|*玩家甲"));
    EXPECT_EQ(SplitFields(text).size(), 17u);
    EXPECT_EQ(LineupRecord::FromText(text).fields, record.fields);
}

TEST(LineupRecordTest, SplittingKeepsInnerEmptyFieldsAndDropsAnEmptyLastOne) {
    LineupRecord serverRow = SampleRecord();
    serverRow.SetField(kelvane::lineup::kMainCarry, "");
    serverRow.SetField(kelvane::lineup::kContributor, "");
    const std::vector<std::string> fields = SplitFields(serverRow.ToText());
    ASSERT_EQ(fields.size(), 16u);  // enough for every reader: fields 2..15 are shown
    EXPECT_EQ(fields[0], Gbk("法师阵容"));
    EXPECT_EQ(fields[1], "");  // the empty main carry keeps its place
    EXPECT_EQ(fields[2], Gbk("赤焰"));
    EXPECT_EQ(fields[15], "12");
    // The record read back has the dropped field as empty text.
    EXPECT_EQ(LineupRecord::FromText(serverRow.ToText()).fields, serverRow.fields);
}

TEST(LineupRecordTest, SeparatorBytesInsideADoubleByteCharacterDoNotSplit) {
    // 皘 is B0 7C: its trail byte is "|", so "皘*" holds the bytes "|*".
    const std::string tricky = Gbk("皘*");
    ASSERT_EQ(tricky, "\xB0|*");
    LineupRecord record = SampleRecord();
    record.SetField(kelvane::lineup::kSecondCarry, tricky);
    const std::vector<std::string> fields = SplitFields(record.ToText());
    ASSERT_EQ(fields.size(), 17u);
    EXPECT_EQ(fields[2], tricky);
    EXPECT_EQ(fields[3], Gbk("暴风之剑"));
}

TEST(LineupRecordTest, ShortOrEmptyTextsGiveEmptyFieldsNotACrash) {
    const struct {
        std::string text;
        std::size_t pieces;
    } cases[] = {{"", 0}, {"|*", 1}, {"a", 1}, {"a|*b", 2}, {"|*|*", 2}, {"a|", 1}, {"a*|b", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(SplitFields(c.text).size(), c.pieces) << c.text;
        const LineupRecord record = LineupRecord::FromText(c.text);
        EXPECT_EQ(record.Field(17), "") << c.text;
    }
    const LineupRecord record = LineupRecord::FromText("a|*b");
    EXPECT_EQ(record.Field(1), "a");
    EXPECT_EQ(record.Field(2), "b");
    EXPECT_EQ(record.Field(0), "");
    EXPECT_EQ(record.Field(18), "");
}

TEST(LineupRecordTest, RecordsFromOutsideAreFittedSoEveryFieldKeepsItsPlace) {
    const struct {
        std::string value;  // given to the main carry
        bool kept;
        std::string fitted;
    } cases[] = {
        {"A\x81", true, "A"},                       // a lead byte alone at the end is dropped
        {"\x81", true, ""},                         //
        {Gbk("紫电") + "\xB0", true, Gbk("紫电")},  //
        {"\x81\x81\x81", true, "\x81\x81"},         // one pair, then a lone lead byte
        {Gbk("皘*"), true, Gbk("皘*")},             // "|*" inside a character stays
        {Gbk("亅"), true, Gbk("亅")},               // so does a trail byte "|"
        {"a|", true, "a|"},                         //
        {"*b", true, "*b"},                         //
        {"A|*B", false, ""},                        // would shift every later field
        {"|*", false, ""},                          //
        {"A\x81|*B", true, "A\x81|*B"},             // "\x81|" is one character: no "|*"
    };
    for (const auto& c : cases) {
        LineupRecord record = SampleRecord();
        record.SetField(kelvane::lineup::kMainCarry, c.value);
        record.SetField(kelvane::lineup::kContributor, "x\xFE");
        ASSERT_EQ(kelvane::lineup::FitForTextForm(record), c.kept) << c.value;
        if (!c.kept) continue;
        EXPECT_EQ(record.Field(kelvane::lineup::kMainCarry), c.fitted) << c.value;
        EXPECT_EQ(record.Field(kelvane::lineup::kContributor), "x");
        // The fitted record's text form gives back all 17 fields in place.
        EXPECT_EQ(LineupRecord::FromText(record.ToText()).fields, record.fields) << c.value;
        EXPECT_EQ(LineupRecord::FromText(record.ToText()).Field(kelvane::lineup::kSecondCarry),
                  Gbk("赤焰"));
    }
}

}  // namespace
