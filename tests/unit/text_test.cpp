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
