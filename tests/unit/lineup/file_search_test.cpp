#include <gtest/gtest.h>

#include "platform/file_search.h"
#include "text/gbk.h"
#include "unit/lineup/run_folder.h"

namespace {

using kelvane::platform::FindFiles;
using kelvane::platform::MatchesWildcard;
using kelvane::text::Gbk;

TEST(FileSearchTest, WildcardsMatchWholeCharactersAndIgnoreAsciiCase) {
    const struct {
        std::string name;
        std::string pattern;
        bool matches;
    } cases[] = {
        {"abc.ini", "*.ini", true},
        {"abc.INI", "*.ini", true},
        {".ini", "*.ini", true},
        {"abc.ini.bak", "*.ini", false},
        {"abc.in", "*.ini", false},
        {"a.b.ini", "*.ini", true},
        {"1.txt", "1.txt", true},
        {"11.txt", "1.txt", false},
        {"1.txt", "*", true},
        {"ab", "a?", true},
        {"abc", "a?", false},
        {Gbk("阵容.ini"), "??.ini", true},  // "?" is one character, not one byte
        {Gbk("阵容.ini"), "???.ini", false},
        {Gbk("阵容.ini"), Gbk("阵*"), true},
        // 癆 is B0 41: its trail byte "A" is not a letter to fold.
        {"\xB0\x41", "\xB0\x61", false},
        {"\xB0\x41", "\xB0\x41", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST(FileSearchTest, FindsFilesInFileSystemOrderAsGbk) {
    RunFolder run;
    run.Write("lib/a.ini", "");
    run.Write("lib/B.INI", "");
    run.Write("lib/阵容.ini", "");
    run.Write("lib/x.txt", "");
    run.Write("lib/\xF0\x9F\x98\x80.ini", "");  // an emoji: no GBK form
    std::filesystem::create_directories(run.path() / "lib" / "folder.ini");

    std::vector<std::string> expected;
    for (const std::string& name : RunFolder::ListInOrder(run.path() / "lib")) {
        if (name == "a.ini" || name == "B.INI" || name == "阵容.ini") expected.push_back(Gbk(name));
    }
    EXPECT_EQ(FindFiles(run.path() / "lib", "*.ini"), expected);
    EXPECT_EQ(FindFiles(run.path() / "lib", "x.txt"), (std::vector<std::string>{"x.txt"}));
    EXPECT_TRUE(FindFiles(run.path() / "lib", "1.txt").empty());
    EXPECT_TRUE(FindFiles(run.path() / "missing", "*").empty());
}

}  // namespace
