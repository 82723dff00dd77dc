#include "engine/text_search.h"

#include <gtest/gtest.h>

#include "text/gbk.h"

namespace kelvane::engine {
namespace {

using text::Gbk;

// Records of one line, one per text, 10 pixels apart.
std::vector<GlyphRecord> Line(const std::vector<std::string>& texts, int top = 900) {
    std::vector<GlyphRecord> records;
    int left = 400;
    for (const std::string& t : texts) {
        records.push_back({t, left, top, left + 9, top + 15});
        left += 10;
    }
    return records;
}

std::string Join(const std::vector<GlyphRecord>& records) {
    std::string text;
    for (const GlyphRecord& r : records) text += r.text;
    return text;
}

struct SearchCase {
    const char* what;
    std::vector<std::string> texts;
    std::string names;
    NameMatch expected;
};

TEST(TextSearchTest, LocatesTheFirstListedNamePresent) {
    const std::string a = Gbk("安妮");
    const std::string b = Gbk("布隆");
    const std::string an = Gbk("安");
    const std::string ni = Gbk("妮");
    const std::string bu = Gbk("布");
    const std::string long_ = Gbk("隆");
    const std::vector<SearchCase> cases = {
        {"only B", {bu, long_}, a + "|" + b, {400, 900, 2}},
        {"A wins though B is further left", {bu, long_, an, ni}, a + "|" + b, {420, 900, 1}},
        {"first occurrence", {"x", an, ni, an, ni}, a, {410, 900, 1}},
        {"empty name between bars", {"x", "y"}, "zz||" + a, {400, 900, 2}},
        {"a trailing bar adds no name", {"x"}, "zz|", {-1, -1, -1}},
        {"nothing", {bu}, a, {-1, -1, -1}},
        {"empty names", {bu}, "", {-1, -1, -1}},
        {"match inside a record is not reported", {"AB", "C"}, "BC|C", {410, 900, 2}},
        {"case-sensitive", {"a", "B"}, "AB|aB", {400, 900, 2}},
        {"record with an empty text", {"a", "", "b"}, "b", {410, 900, 1}},
    };
    for (const SearchCase& c : cases) {
        const std::vector<GlyphRecord> records = Line(c.texts);
        NameMatch match;
        const bool found = LocateName(Join(records), records, c.names, match);
        EXPECT_EQ(found, c.expected.index > 0) << c.what;
        EXPECT_EQ(match.x, c.expected.x) << c.what;
        EXPECT_EQ(match.y, c.expected.y) << c.what;
        EXPECT_EQ(match.index, c.expected.index) << c.what;
    }
}

TEST(TextSearchTest, NoMatchAtTheSecondByteOfACharacter) {
    // The second byte of one character followed by the first byte of the
    // next is in the text's bytes, but does not start at a character.
    const std::string first = Gbk("中");   // D6 D0
    const std::string second = Gbk("文");  // CE C4
    const std::vector<GlyphRecord> records = Line({first, second});
    const std::string straddling = {first[1], second[0]};
    NameMatch match;
    EXPECT_FALSE(LocateName(Join(records), records, straddling, match));
    EXPECT_TRUE(LocateName(Join(records), records, straddling + "|" + second, match));
    EXPECT_EQ(match.index, 2);
    EXPECT_EQ(match.x, 410);
}

TEST(TextSearchTest, EmptyTextFindsNothingEvenForAnEmptyName) {
    NameMatch match;
    EXPECT_FALSE(LocateName("", {}, "|", match));
    EXPECT_EQ(match.index, -1);
}

}  // namespace
}  // namespace kelvane::engine
