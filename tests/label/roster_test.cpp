// Where the names come from: a file of names (a roster with costs reads
// too) or a run directory, whose folders say where each name stands.
#include <gtest/gtest.h>

#include <filesystem>

#include "label/roster.h"
#include "tools/tool_files.h"

namespace kelvane::label {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

std::vector<std::string> Names(const std::vector<const RosterName*>& names) {
    std::vector<std::string> utf8;
    for (const RosterName* name : names) utf8.push_back(name->utf8);
    return utf8;
}

TEST(Roster, ReadsTheFirstWordOfEachLineOfAFile) {
    TempFolder folder;
    WriteBytes(folder.Path("names.txt"),
               "\xEF\xBB\xBF# champions\n赤焰 1\r\n\n  雪狼\n赤焰 2\n6级\n");
    Roster roster;
    std::string error;
    ASSERT_TRUE(LoadRoster(folder.Path("names.txt"), roster, error)) << error;
    // A file's names may stand anywhere.
    EXPECT_EQ(Names(roster.Of(NameKind::kChampion)),
              (std::vector<std::string>{"赤焰", "雪狼", "6级"}));
    EXPECT_EQ(roster.names[0].gbk, "\xB3\xE0\xD1\xE6");
}

TEST(Roster, ARunDirectoryNamesEachPlace) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path("run/hero"));
    std::filesystem::create_directories(folder.Path("run/equipment"));
    WriteBytes(folder.Path("run/hero/雪狼.png"), "");
    WriteBytes(folder.Path("run/hero/notes.txt"), "");
    WriteBytes(folder.Path("run/equipment/暴风之剑.png"), "");
    Roster roster;
    std::string error;
    ASSERT_TRUE(LoadRoster(folder.Path("run"), roster, error)) << error;
    EXPECT_EQ(Names(roster.Of(NameKind::kChampion)), std::vector<std::string>{"雪狼"});
    EXPECT_EQ(Names(roster.Of(NameKind::kItem)), std::vector<std::string>{"暴风之剑"});
    EXPECT_EQ(Names(roster.Of(NameKind::kLevel)),
              (std::vector<std::string>{"3级", "4级", "5级", "6级", "7级", "8级", "9级"}));
}

TEST(Roster, BadListsAreOneLineErrors) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path("empty run"));
    WriteBytes(folder.Path("comments.txt"), "# nothing\n\n");
    WriteBytes(folder.Path("emoji.txt"), "赤焰\n\xF0\x9F\x98\x80\n");
    WriteBytes(folder.Path("dollar.txt"), "赤$焰\n");
    for (const auto& [path, reason] : std::vector<std::pair<std::string, std::string>>{
             {folder.Path("missing.txt"), "no such file"},
             {folder.Path("empty run"), "holds neither hero/ nor equipment/"},
             {folder.Path("comments.txt"), "names nothing"},
             {folder.Path("emoji.txt"), "line 2: the name"},
             {folder.Path("dollar.txt"), "line 1: the name"},
         }) {
        Roster roster;
        std::string error;
        EXPECT_FALSE(LoadRoster(path, roster, error)) << path;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace kelvane::label
