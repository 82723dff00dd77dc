#include <gtest/gtest.h>

#include "text/gbk.h"

using kelvane::text::FindAtCharStart;
using kelvane::text::Gbk;
using kelvane::text::Split;
using kelvane::text::Utf8;
using Pieces = std::vector<std::string>;

TEST(Split, KeepsInnerEmptyPiecesAndDropsAnEmptyLastOne) {
    struct Case {
        std::string text;
        std::string separator;
        Pieces pieces;
    } cases[] = {
        {"", "|", {}},
        {"a", "|", {"a"}},
        {"a|b", "|", {"a", "b"}},
        {"a|", "|", {"a"}},
        {"a||b", "|", {"a", "", "b"}},
        {"|", "|", {""}},
        {"||", "|", {"", ""}},
        {"|a", "|", {"", "a"}},
        {"a|*b|*|*c|*", "|*", {"a", "b", "", "c"}},
        {"a|b|*c", "|*", {"a|b", "c"}},
        {"-|*-", "|*", {"-", "-"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split(c.text, c.separator), c.pieces) << "text '" << c.text << "'";
    }
}

TEST(Split, NeverCutsADoubleByteCharacter) {
    // 亅 is 81 7C in GBK: its second byte is the bar.
    const std::string bar = Gbk("亅");
    ASSERT_EQ(bar, "\x81|");
    EXPECT_EQ(Split(bar + "|" + bar, "|"), (Pieces{bar, bar}));
    EXPECT_EQ(Split(bar + "*|*x", "|*"), (Pieces{bar + "*", "x"}));
    // A lone lead byte at the end is one character of its own.
    EXPECT_EQ(Split("a|\x81", "|"), (Pieces{"a", "\x81"}));
}

TEST(FindAtCharStart, MatchesOnlyWhereACharacterStarts) {
    const std::string text = Gbk("倈") + "|x";  // 82 7C 7C 78
    EXPECT_EQ(FindAtCharStart(text, "|"), 2u);
    EXPECT_EQ(FindAtCharStart(text, "|x"), 2u);
    EXPECT_EQ(FindAtCharStart(Gbk("亅"), "|"), std::string::npos);
    EXPECT_EQ(FindAtCharStart("abc", ""), 0u);
    EXPECT_EQ(FindAtCharStart("", ""), std::string::npos);
    EXPECT_EQ(FindAtCharStart("ab", "abc"), std::string::npos);
}

TEST(Conversion, RoundTripsChineseAndRejectsWhatGbkCannotHold) {
    const std::string gbk = Gbk("当前在线：1人");
    EXPECT_EQ(gbk.size(), 13u);
    EXPECT_EQ(Utf8(gbk), "当前在线：1人");

    std::string out = "kept?";
    EXPECT_FALSE(kelvane::text::Utf8ToGbk("\xF0\x9F\x98\x80", out));  // an emoji
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(kelvane::text::Utf8ToGbk("\xC3", out));  // cut short
    EXPECT_FALSE(kelvane::text::GbkToUtf8("\x81", out));  // lone lead byte
}

// Both systems' conversions (iconv's GBK, Windows code page 936) agree on
// every character; these are the places where a careless use of either
// would not.
TEST(Conversion, AgreesOnTheEdgesOfTheTable) {
    const struct {
        std::string utf8;
        std::string gbk;  // empty: no GBK form
    } toGbk[] = {
        {"", ""},
        {"?", "?"},                      // the system's stand-in character itself
        {"\xE2\x82\xAC", "\x80"},        // euro sign: one byte
        {"\xC3\xA9", "\xA8\xA6"},          // é is in the table
        {"\xC3\x80", ""},                 // À is not; no best-fit "A"
        {"\xEE\x80\x80", ""},             // private use: the user-defined area is left out
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : toGbk) {
        std::string out;
        EXPECT_EQ(kelvane::text::Utf8ToGbk(c.utf8, out), !c.gbk.empty() || c.utf8.empty())
            << c.utf8;
        EXPECT_EQ(out, c.gbk) << c.utf8;
    }
    const struct {
        std::string gbk;
        bool converts;
    } toUtf8[] = {
        {"\xA2\xA1", true},   // small roman numeral one
        {"\xAA\xA1", false},  // user-defined area
        {"\xFF", false},
        {"\x81\x20", false},  // a lead byte before a blank
        {"\xFE\x4F", true},
    };
    for (const auto& c : toUtf8) {
        std::string out;
        EXPECT_EQ(kelvane::text::GbkToUtf8(c.gbk, out), c.converts) << Utf8(c.gbk);
        if (c.converts) {
            std::string back;
            EXPECT_TRUE(kelvane::text::Utf8ToGbk(out, back));
            EXPECT_EQ(back, c.gbk);
        }
    }
}
