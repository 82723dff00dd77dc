// The shared half of the load against the local store (the seeded line-ups),
// then the local half from a real lib/ folder.
#include "lineup/store_lineups.h"

#include <gtest/gtest.h>

#include "store/result_set.h"
#include "store_fixture.h"
#include "text/gbk.h"
#include "unit/lineup/run_folder.h"

namespace {

using kelvane::lineup::LineupRecord;
using kelvane::lineup::LoadLineupLibrary;
using kelvane::lineup::StoreLineupServer;
using kelvane::text::Gbk;

class StoreLineupsTest : public kelvane::store::testing::StoreTest {
  protected:
    RunFolder run_;
    void WriteLocal() { run_.Write("lib/北冥坦克.ini", Gbk("[本地阵容]\r\n主C=北冥\r\n")); }
};

TEST_F(StoreLineupsTest, SeededLineUpsComeFirstAsGbkThenLocalOnes) {
    WriteLocal();
    StoreLineupServer server(client_);
    const auto library = LoadLineupLibrary(server, run_.path());
    ASSERT_EQ(library.lineupNames.size(), 5u);
    EXPECT_EQ(library.lineupNames[4], Gbk("北冥坦克"));  // local, after every server row
    EXPECT_TRUE(library.lineupTexts[4].ends_with("|*-|*-"));

    std::size_t seen = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const LineupRecord record = LineupRecord::FromText(library.lineupTexts[i]);
        EXPECT_EQ(record.Field(1), library.lineupNames[i]);
        if (record.Field(1) == Gbk("烈阳速攻")) {
            ++seen;
            EXPECT_EQ(library.lineupTexts[i],
                      Gbk("烈阳速攻|*烈阳女皇|*苍鹰|*反曲之弓|*暴风之剑|*拳套|*女神之泪|*无用大棒|*"
                          "金铲铲|*赤焰|*银针|*紫电|*龙吟|*狮王|*星河|*128|*晨风"));
        }
        if (record.Field(1) == Gbk("北冥坦克")) {  // same name as the local one
            ++seen;
            // NULL contributor: the text ends in "|*" and splits into 16 fields.
            EXPECT_TRUE(library.lineupTexts[i].ends_with("|*12|*"));
            EXPECT_EQ(kelvane::lineup::SplitFields(library.lineupTexts[i]).size(), 16u);
            EXPECT_EQ(record.Field(3), "");
            EXPECT_EQ(record.Field(10), Gbk("石榴"));
        }
    }
    EXPECT_EQ(seen, 2u);
}

TEST_F(StoreLineupsTest, NoTableOrNoServerListsOnlyLocalLineUps) {
    WriteLocal();
    Admin("drop table lineup");
    StoreLineupServer withoutTable(client_);
    EXPECT_EQ(LoadLineupLibrary(withoutTable, run_.path()).lineupNames,
              (std::vector<std::string>{Gbk("北冥坦克")}));

    auto unreachable = client_;
    unreachable.host = "127.0.0.1";
    unreachable.port = 1;  // nothing listens there
    StoreLineupServer down(unreachable);
    EXPECT_EQ(LoadLineupLibrary(down, run_.path()).lineupNames,
              (std::vector<std::string>{Gbk("北冥坦克")}));
}

}  // namespace
