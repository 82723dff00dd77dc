#include "store/machine_identity.h"

#include <gtest/gtest.h>

#include "store/startup_duties.h"

using kelvane::store::DateText;
using kelvane::store::DigestText;
using kelvane::store::IsWebLink;

namespace {

std::tm Date(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return date;
}

TEST(DateText, IsAlwaysEightDigitsWithLeadingZeros) {
    EXPECT_EQ(DateText(Date(2027, 1, 5)), "20270105");
    EXPECT_EQ(DateText(Date(2026, 12, 31)), "20261231");
    EXPECT_EQ(DateText(Date(2026, 10, 1)), "20261001");
    EXPECT_EQ(kelvane::store::TodayDateText().size(), 8u);
}

TEST(DigestText, IsTheLowerCaseMd5OfTheBytes) {
    EXPECT_EQ(DigestText(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(DigestText("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(DigestText("00-1A-2B-3C-4D-5E").size(), 32u);
}

TEST(IsWebLink, AcceptsOnlyHttpAndHttpsWithoutBlanks) {
    const std::pair<const char*, bool> cases[] = {
        {"https://download.example.org/k.zip", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"", false},
        {"https://", false},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.org", false},
        {" https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"https://example.org/\x7f", false},
        {"-https://example.org", false},
    };
    for (const auto& [link, web] : cases) EXPECT_EQ(IsWebLink(link), web) << link;
}

}  // namespace
