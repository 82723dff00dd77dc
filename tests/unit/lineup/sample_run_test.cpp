// The sample run directory holds together: every champion of the roster and
// every item of the recipe table has its picture, the recipe table covers
// each pair of basic items once, and the sample line-ups and the store's seed
// line-ups name only things that have pictures; every champion has traits.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "lineup/lineup.h"
#include "store/result_set.h"
#include "text/gbk.h"

namespace {

using kelvane::lineup::PictureFolder;
using kelvane::lineup::ShowLineup;
using kelvane::text::Gbk;

const std::filesystem::path kSample = std::filesystem::path(KELVANE_SOURCE_DIR) / "sample";

// The first word of each non-comment line of a UTF-8 list, as GBK.
std::vector<std::string> ListFile(const char* name) {
    std::vector<std::string> entries;
    std::ifstream in(kSample / name);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        entries.push_back(Gbk(line.substr(0, line.find(' '))));
        EXPECT_FALSE(entries.back().empty()) << line;
    }
    return entries;
}

std::set<std::string> Pictures(PictureFolder folder) {
    const auto names = ListPictureNames(kSample, folder);
    return {names.begin(), names.end()};
}

class NoServer : public kelvane::lineup::LineupServer {
  public:
    kelvane::store::ResultSet SelectLineups() override { return {}; }
};

TEST(SampleRunTest, EveryChampionAndItemHasAPicture) {
    const std::vector<std::string> roster = ListFile("roster.txt");
    EXPECT_EQ(roster.size(), 50u);
    EXPECT_EQ(Pictures(PictureFolder::kHero), std::set<std::string>(roster.begin(), roster.end()));

    const std::vector<std::string> basics = ListFile("items.txt");
    ASSERT_EQ(basics.size(), 9u);
    std::set<std::pair<std::string, std::string>> pairs;
    std::set<std::string> made;
    for (const std::string& line : ListFile("recipes.txt")) {
        const auto plus = line.find('+');
        const auto equals = line.find('=');
        ASSERT_NE(plus, std::string::npos);
        ASSERT_NE(equals, std::string::npos);
        std::string a = line.substr(0, plus);
        std::string b = line.substr(plus + 1, equals - plus - 1);
        ASSERT_NE(std::find(basics.begin(), basics.end(), a), basics.end()) << line;
        ASSERT_NE(std::find(basics.begin(), basics.end(), b), basics.end()) << line;
        if (b < a) std::swap(a, b);
        EXPECT_TRUE(pairs.emplace(a, b).second) << "pair listed twice: " << line;
        EXPECT_TRUE(made.insert(line.substr(equals + 1)).second) << "result reused: " << line;
    }
    EXPECT_EQ(pairs.size(), 45u);  // every unordered pair, each item with itself included

    std::set<std::string> items(basics.begin(), basics.end());
    items.insert(made.begin(), made.end());
    EXPECT_EQ(items.size(), 54u);
    EXPECT_EQ(Pictures(PictureFolder::kEquipment), items);
}

TEST(SampleRunTest, SampleLineUpsLoadAndNameOnlyKnownThings) {
    NoServer server;
    const auto library = LoadLineupLibrary(server, kSample);
    std::vector<std::string> names = library.lineupNames;
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {Gbk("法师流"), Gbk("铁壁冲锋")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    const auto heroes = Pictures(PictureFolder::kHero);
    const auto items = Pictures(PictureFolder::kEquipment);
    for (const std::string& text : library.lineupTexts) {
        for (const auto& shown : ShowLineup(text, kSample)) {
            const auto& known = shown.slot->folder == PictureFolder::kHero ? heroes : items;
            EXPECT_TRUE(known.count(shown.caption)) << kelvane::text::Utf8(shown.caption);
            EXPECT_FALSE(shown.pictureBytes.empty());
        }
    }
}

// The rows of the seed's line-up insert, each as its 17 values (NULL as "").
std::vector<std::vector<std::string>> SeedLineupRows() {
    std::ifstream in(std::filesystem::path(KELVANE_SOURCE_DIR) / "sql" / "seed.sql");
    std::stringstream content;
    content << in.rdbuf();
    const std::string sql = content.str();
    std::size_t pos = sql.find("INSERT INTO lineup");
    if (pos == std::string::npos) return {};
    pos = sql.find("VALUES", pos);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string value;
    bool quoted = false;
    bool inRow = false;
    for (; pos < sql.size(); ++pos) {
        const char c = sql[pos];
        if (quoted) {
            if (c == '\'' && pos + 1 < sql.size() && sql[pos + 1] == '\'') {
                value += c;
                ++pos;
            } else if (c == '\'') {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == '\'') {
            quoted = true;
        } else if (c == '(') {
            inRow = true;
        } else if (inRow && (c == ',' || c == ')')) {
            if (value == "NULL") value.clear();
            row.push_back(Gbk(value));
            value.clear();
            if (c == ')') {
                rows.push_back(std::exchange(row, {}));
                inRow = false;
            }
        } else if (c == ';') {
            break;
        } else if (inRow && c != ' ' && c != '\n') {
            value += c;
        }
    }
    return rows;
}

TEST(SampleRunTest, SeedLineUpsNameOnlyKnownThings) {
    const auto rows = SeedLineupRows();
    ASSERT_FALSE(rows.empty());
    const auto heroes = Pictures(PictureFolder::kHero);
    const auto items = Pictures(PictureFolder::kEquipment);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 17u);
        for (const auto& slot : kelvane::lineup::DisplaySlots()) {
            const std::string& value = row[static_cast<std::size_t>(slot.field - 1)];
            if (value.empty()) continue;
            const auto& known = slot.folder == PictureFolder::kHero ? heroes : items;
            EXPECT_TRUE(known.count(value))
                << kelvane::text::Utf8(row[0]) << ": " << kelvane::text::Utf8(value);
        }
    }
}

TEST(SampleRunTest, EveryChampionHasOneOriginAndOneClassThatFitATraitPage) {
    std::ifstream in(kSample / "traits.txt");
    std::vector<std::string> champions;
    std::map<std::string, int> perTrait;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        std::istringstream words(line);
        std::string name;
        std::string origin;
        std::string traitClass;
        std::string extra;
        ASSERT_TRUE(words >> name >> origin >> traitClass) << line;
        EXPECT_FALSE(words >> extra) << line;
        champions.push_back(Gbk(name));
        ++perTrait[origin];
        ++perTrait[traitClass];
    }
    const std::vector<std::string> roster = ListFile("roster.txt");
    EXPECT_EQ(std::set<std::string>(champions.begin(), champions.end()),
              std::set<std::string>(roster.begin(), roster.end()));
    EXPECT_EQ(champions.size(), roster.size());
    EXPECT_EQ(perTrait.size(), 14u + 10u);
    for (const auto& [trait, count] : perTrait) EXPECT_LE(count, 8) << trait;
}

}  // namespace
