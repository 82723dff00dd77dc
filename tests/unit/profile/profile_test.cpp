#include "platform/profile.h"

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "text/gbk.h"

using kelvane::platform::ReadProfileString;
using kelvane::platform::WriteProfileString;
using kelvane::text::Gbk;

namespace {

// Two GBK characters whose second bytes are "A" and "a", and one whose second
// byte is "]": byte-wise case folding or bracket search would confuse them.
const std::string kUpperTrail = "\x81\x41";
const std::string kLowerTrail = "\x81\x61";
const std::string kBracketTrail = "\x81\x5D";

TEST(ReadProfileString, FindsValuesTheWayTheSystemFunctionsDo) {
    TempFolder folder;
    const auto file =
        folder.Write("a.ini",
                     "; a comment\r\n"
                     "top=ignored before any section\r\n"
                     "[Store]\r\n"
                     "Host = 10.0.0.1  \r\n"
                     "quoted=\"  padded  \"\r\n"
                     "single='x'\r\n"
                     "half=\"open\r\n"
                     "equation=a=b\r\n"
                     "empty=\r\n"
                     ";host=commented\r\n"
                     "host=second occurrence\r\n"
                     "no equals sign\r\n"
                     "\r\n"
                     "[ other ]\n"
                     "host=other section\n"
                     "[" +
                         Gbk("本地阵容") + "]\n" + Gbk("主C") + "=" + Gbk("烈阳女皇") + "\n" +
                         kUpperTrail + "=upper\n" + "[" + kBracketTrail +
                         "x]\n"
                         "k=bracket section\n"
                         "[last]\n"
                         "tail=no line end");
    struct Case {
        std::string section;
        std::string key;
        std::string expected;
    } cases[] = {
        {"store", "HOST", "10.0.0.1"},
        {"STORE", "host", "10.0.0.1"},
        {"store", "quoted", "  padded  "},
        {"store", "single", "x"},
        {"store", "half", "\"open"},
        {"store", "equation", "a=b"},
        {"store", "empty", ""},
        {"store", "top", "(default)"},
        {"store", "no equals sign", "(default)"},
        {"other", "host", "other section"},
        {"OTHER", "HOST", "other section"},
        {"missing", "host", "(default)"},
        {Gbk("本地阵容"), Gbk("主C"), Gbk("烈阳女皇")},
        {Gbk("本地阵容"), Gbk("主c"), Gbk("烈阳女皇")},
        {Gbk("本地阵容"), kUpperTrail, "upper"},
        {Gbk("本地阵容"), kLowerTrail, "(default)"},
        {kBracketTrail + "x", "k", "bracket section"},
        {"last", "tail", "no line end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadProfileString(c.section, c.key, "(default)", file), c.expected)
            << "[" << c.section << "] " << c.key;
    }
    EXPECT_EQ(ReadProfileString("store", "host", "(default)", folder.path() / "none.ini"),
              "(default)");
}

TEST(ReadProfileString, CutsLongValuesAtACharacterStart) {
    TempFolder folder;
    const auto file = folder.Write("a.ini", "[s]\nk=a" + Gbk("中文") + "\n");
    // Room for 4 bytes and the terminating zero would split the second character.
    EXPECT_EQ(ReadProfileString("s", "k", "", file, 5), "a" + Gbk("中"));
    EXPECT_EQ(ReadProfileString("s", "k", "", file, 6), "a" + Gbk("中文"));
    EXPECT_EQ(ReadProfileString("s", "k", "", file, 1), "");
}

TEST(WriteProfileString, ChangesOnlyTheKeyAndKeepsTheRestOfTheFile) {
    TempFolder folder;
    const auto file =
        folder.Write("a.ini", "; keep me\r\n[one]\r\nA=1\r\nB=2\r\n\r\n[two]\r\nC=3\r\n", 0640);
    const std::string permissions = kelvane::testing::PermissionText(file);

    ASSERT_TRUE(WriteProfileString("ONE", "b", "changed", file));
    ASSERT_TRUE(WriteProfileString("one", "new", Gbk("值"), file));
    ASSERT_TRUE(WriteProfileString(Gbk("本地阵容"), Gbk("挂件1号"), "", file));

    EXPECT_EQ(TempFolder::Read(file), "; keep me\r\n[one]\r\nA=1\r\nb=changed\r\nnew=" + Gbk("值") +
                                          "\r\n\r\n[two]\r\nC=3\r\n[" + Gbk("本地阵容") + "]\r\n" +
                                          Gbk("挂件1号") + "=\r\n");
    EXPECT_EQ(kelvane::testing::PermissionText(file), permissions);
    EXPECT_EQ(ReadProfileString(Gbk("本地阵容"), Gbk("挂件1号"), "(default)", file), "");
}

TEST(WriteProfileString, CreatesANewFileAndKeepsItsLineEnds) {
    TempFolder folder;
    const auto fresh = folder.path() / (Gbk("阵容") + ".ini");
    ASSERT_TRUE(WriteProfileString("s", "k", "v", fresh));
    ASSERT_TRUE(WriteProfileString("s", "k2", "v2", fresh));
    EXPECT_EQ(TempFolder::Read(fresh), "[s]\r\nk=v\r\nk2=v2\r\n");

    const auto unix = folder.Write("unix.ini", "[s]\nk=v");
    ASSERT_TRUE(WriteProfileString("s", "k2", "v2", unix));
    EXPECT_EQ(TempFolder::Read(unix), "[s]\nk=v\nk2=v2\n");
}

TEST(WriteProfileString, RefusesWhatWouldCorruptTheFileAndLosesNothing) {
    TempFolder folder;
    const std::string before = "[s]\r\nk=v\r\n";
    const auto file = folder.Write("a.ini", before);
    struct Case {
        std::string section;
        std::string key;
        std::string value;
    } cases[] = {
        {"s", "k", "v\r\n[evil]\r\nx=1"},
        {"s", "k\n", "v"},
        {"s\n", "k", "v"},
        {"s", "a=b", "v"},
        {"s]x", "k", "v"},
        {"s", " ", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value, file)) << c.value;
    }
    EXPECT_EQ(TempFolder::Read(file), before);
    EXPECT_FALSE(WriteProfileString("s", "k", "v", folder.path() / "no-folder" / "a.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no-folder"));
}

}  // namespace
