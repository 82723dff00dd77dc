// The counts the server keeps for the labels, the sweep of copies not seen
// lately, the migration that brings them to a deployed store, and a store
// that has not had it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "store/startup_duties.h"
#include "store/statements.h"
#include "store_fixture.h"

namespace kelvane::store::testing {
namespace {

class NoWindows : public DutyWindows {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
    void OpenLink(const std::string&) override {}
    void EndProgram(int) override {}
    void SetLabelText(const std::string&, const std::string&) override {}
};

std::string MacOf(int machine) {
    char text[32];
    std::snprintf(text, sizeof text, "02-00-00-00-%02X-%02X", (machine >> 8) & 0xFF,
                  machine & 0xFF);
    return text;
}

class MachineCountsTest : public StoreTest {
  protected:
    // The kept counts, today's statements' row counts and the truth, as
    // "machines/online" each.
    std::string Kept() {
        return AdminValue("select concat(machines, '/', online) as v from yonghu_counts");
    }
    std::string Truth() {
        return AdminValue(
            "select concat(count(*), '/', coalesce(sum(on1 = 1), 0)) as v from yonghu");
    }
    std::string ByTodaysStatements() {
        RemoteStore client;
        EXPECT_TRUE(client.Connect(client_));
        client.Execute(statements::kSelectUsers);
        const auto users = client.StoreResult().RowCount();
        client.Execute(statements::kSelectOnline);
        return std::to_string(users) + "/" + std::to_string(client.StoreResult().RowCount());
    }
};

// Many copies start, refresh and leave at once, each on connections of its
// own, while the sweep runs and an administrator adds and removes rows:
// the kept counts end equal to the rows, and today's statements give the
// same numbers.
TEST_F(MachineCountsTest, CountsStayExactUnderConcurrentStartsRefreshesAndExits) {
    // Copies that crashed long ago, for the sweep to take out meanwhile.
    for (int i = 0; i < 100; ++i) {
        Admin("insert into yonghu (MAC, MD5, on1, sj, seen) values ('crashed-" + std::to_string(i) +
              "', '', 1, '', utc_timestamp() - interval 1 day)");
    }
    StoreSettings client = client_;
    client.deadlineMs = 60000;  // a loaded machine may be slow; the counts are the point
    constexpr int kCopies = 40;
    constexpr int kRounds = 3;
    std::atomic<int> stillRunning{0};
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};

    std::thread sweeper([&] {
        RemoteStore admin;
        StoreSettings patient = admin_;
        patient.deadlineMs = 60000;
        if (!admin.Connect(patient)) return;
        while (!done) {
            admin.BeginExchange();
            if (!admin.Execute("call yonghu_sweep()")) {
                ++failures;
                ADD_FAILURE() << "sweep: " << admin.LastError();
            }
            admin.Execute("delete from yonghu where MAC like 'extra-%'");
            admin.Execute("insert into yonghu (MAC, on1) values ('extra-1', 1), ('extra-2', 0)");
        }
    });
    std::vector<std::thread> copies;
    for (int c = 0; c < kCopies; ++c) {
        copies.emplace_back([&, c] {
            std::minstd_rand random(static_cast<unsigned>(c));
            NoWindows windows;
            for (int round = 0; round < kRounds; ++round) {
                RemoteStore storeConnection;
                UserInfo userInfo;
                if (RunVersionGate(storeConnection, client, MacOf(c), "20260105", userInfo,
                                   windows) != GateOutcome::kPassed) {
                    ++failures;
                    ADD_FAILURE() << "start: " << storeConnection.LastError();
                }
                if (!UpdateOnlineCounter(client, MacOf(c), windows)) {
                    ++failures;
                    ADD_FAILURE() << "refresh";
                }
                // Some leave through the exit button, the others are ended.
                if (round < kRounds - 1 || random() % 2 == 0) {
                    MarkOffline(client, MacOf(c));
                } else {
                    ++stillRunning;
                }
            }
        });
    }
    for (std::thread& copy : copies) copy.join();
    done = true;
    sweeper.join();
    EXPECT_EQ(failures, 0);

    EXPECT_EQ(Kept(), Truth());
    EXPECT_EQ(ByTodaysStatements(), Kept());
    EXPECT_EQ(AdminCount("select * from yonghu where MAC like 'crashed-%' and on1=1"), 0);
    EXPECT_EQ(AdminCount("select * from yonghu where MAC like '02-%' and on1=1"), stillRunning);
    EXPECT_EQ(AdminCount("select * from yonghu where MAC like '02-%'"), kCopies);
}

// Online means seen within four minutes: a copy marks itself every two, so
// one whose refreshes miss their deadline nine times in a row stays, and one
// that crashed drops out by itself.
TEST_F(MachineCountsTest, ACopyNotSeenForFourMinutesDropsOut) {
    struct Case {
        const char* mac;
        const char* seen;  // SQL
        int online;        // after the sweep
    } cases[] = {
        {"now", "utc_timestamp()", 1},
        {"mark-missed", "utc_timestamp() - interval 150 second", 1},
        {"just-inside", "utc_timestamp() - interval 230 second", 1},
        {"just-outside", "utc_timestamp() - interval 250 second", 0},
        {"long-gone", "utc_timestamp() - interval 30 day", 0},
        {"never-seen", "NULL", 0},
    };
    for (const Case& c : cases) {
        Admin(std::string("insert into yonghu (MAC, on1) values ('") + c.mac + "', 1)");
        Admin(std::string("update yonghu set seen=") + c.seen + " where MAC='" + c.mac + "'");
    }
    Admin(
        "insert into yonghu (MAC, on1, seen) values ('left', 0, utc_timestamp() - interval 1 day)");
    Admin("call yonghu_sweep()");
    for (const Case& c : cases) {
        EXPECT_EQ(AdminValue(std::string("select on1 as v from yonghu where MAC='") + c.mac + "'"),
                  std::to_string(c.online))
            << c.mac;
    }
    EXPECT_EQ(Kept(), "7/3");
    EXPECT_EQ(Truth(), Kept());

    // A copy that was away longer comes back with its next refresh.
    NoWindows windows;
    EXPECT_EQ(UpdateOnlineCounter(client_, "just-outside", windows), 4);
    EXPECT_EQ(Kept(), "7/4");

    // The server runs the sweep on its own.
    EXPECT_EQ(AdminValue("select @@event_scheduler as v"), "ON");
    Admin("update yonghu set seen = utc_timestamp() - interval 1 hour where MAC='now'");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    const std::string nowOnline = "select on1 as v from yonghu where MAC='now'";
    while (AdminValue(nowOnline) != "0" && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(AdminValue(nowOnline), "0");
    EXPECT_EQ(Kept(), Truth());
}

// A copy marks itself seen at its first refresh and then once a period; the
// refreshes between read the count alone and leave its row as it is. A mark
// the server refused is sent again at the next refresh, and so is one after
// the connection had to be opened anew.
TEST_F(MachineCountsTest, ACopyMarksItselfSeenOnceAPeriod) {
    Admin("insert into yonghu (MAC, on1, seen) values ('a', 1, utc_timestamp() - interval 1 day)");
    const auto age = [&] {
        return std::atoi(AdminValue("select timestampdiff(second, seen, utc_timestamp()) as v from "
                                    "yonghu where MAC='a'")
                             .c_str());
    };
    // Older than any refresh's, younger than a period.
    const int old = static_cast<int>(kSeenMarkPeriod.count()) - 20;
    const auto makeOld = [&] {
        Admin("update yonghu set seen = utc_timestamp() - interval " + std::to_string(old) +
              " second where MAC='a'");
    };
    NoWindows windows;
    RefreshConnections kept;
    const auto refresh = [&] { EXPECT_EQ(UpdateOnlineCounter(kept, client_, "a", windows), 1); };

    refresh();
    EXPECT_LE(age(), 2) << "the first refresh marks";
    makeOld();
    refresh();
    EXPECT_GE(age(), old) << "a refresh within the period leaves the row";
    *kept.markedAt -= kSeenMarkPeriod;
    refresh();
    EXPECT_LE(age(), 2) << "a period after the last mark, the next";

    makeOld();
    const std::string clientAccount = "'kelvane'@'127.0.0.1', 'kelvane'@'localhost'";
    Admin("revoke update (seen) on yonghu from " + clientAccount);
    *kept.markedAt -= kSeenMarkPeriod;
    ::testing::internal::CaptureStderr();  // the refused mark reads as not migrated
    refresh();
    ::testing::internal::GetCapturedStderr();
    Admin("grant update (seen) on yonghu to " + clientAccount);
    EXPECT_GE(age(), old);
    refresh();
    EXPECT_LE(age(), 2) << "a refused mark is sent again at the next refresh";

    makeOld();
    Admin("kill " + AdminValue("select ID as v from information_schema.PROCESSLIST where "
                               "USER='kelvane' and DB='" +
                               database_ + "'"));
    refresh();
    EXPECT_GE(age(), old) << "the count alone, on a new connection";
    refresh();
    EXPECT_LE(age(), 2) << "a new connection marks at the next refresh";
    EXPECT_EQ(Kept(), "1/1");
}

// The count comes from the server's query cache, and a change of the counts
// empties it: the next read has the new count, on the connection that read
// the old one from the cache.
TEST_F(MachineCountsTest, TheCountIsReadFromTheQueryCacheUntilTheCountsChange) {
    Admin("insert into yonghu (MAC, on1) values ('a', 1), ('b', 1)");
    const auto hits = [&] {
        return std::atoll(AdminValue("select variable_value as v from "
                                     "information_schema.GLOBAL_STATUS where "
                                     "variable_name='QCACHE_HITS'")
                              .c_str());
    };
    NoWindows windows;
    RefreshConnections kept;
    EXPECT_EQ(UpdateOnlineCounter(kept, client_, "a", windows), 2);
    const long long before = hits();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(UpdateOnlineCounter(kept, client_, "a", windows), 2);
    EXPECT_GE(hits() - before, 3);

    for (const auto& [change, online] : std::initializer_list<std::pair<const char*, int>>{
             {"update yonghu set on1=0 where MAC='b'", 1},
             {"insert into yonghu (MAC, on1) values ('c', 1), ('d', 1)", 3},
             {"update yonghu set seen = utc_timestamp() - interval 1 hour where MAC='c'", 3},
             {"call yonghu_sweep()", 2},
             {"delete from yonghu where MAC='d'", 1},
         }) {
        Admin(change);
        EXPECT_EQ(UpdateOnlineCounter(kept, client_, "a", windows), online) << change;
    }
    EXPECT_EQ(Kept(), Truth());
}

// The kept counts are read-only for the client account, and `seen` is the
// one column it may write besides the online mark and the date.
TEST_F(MachineCountsTest, TheClientAccountOnlyReadsTheCounts) {
    Admin("insert into yonghu (MAC, on1) values ('a', 1)");
    RemoteStore client;
    ASSERT_TRUE(client.Connect(client_));
    for (const char* refused : {
             "update yonghu_counts set online=online+1",
             "insert into yonghu_counts (id) values (2)",
             "delete from yonghu_counts",
             "update yonghu set MD5='x' where MAC='a'",
             "delete from yonghu where MAC='a'",
             "drop trigger yonghu_count_update",
             "call yonghu_sweep()",
         }) {
        EXPECT_FALSE(client.Execute(refused)) << refused;
    }
    EXPECT_TRUE(client.Execute(statements::kSelectOnlineCount));
    EXPECT_EQ(Kept(), "1/1");
}

// A summary table without its row is no summary: the rows are counted.
TEST_F(MachineCountsTest, CountsWithoutTheirRowFallBackToTheRows) {
    Admin("insert into yonghu (MAC, on1) values ('a', 1), ('b', 0)");
    Admin("delete from yonghu_counts");
    NoWindows windows;
    EXPECT_EQ(UpdateOnlineCounter(client_, "b", windows), 2);
}

class UnmigratedStoreTest : public StoreTest {
  protected:
    UnmigratedStoreTest() : StoreTest(false) {}

    std::string Rows() {
        return AdminValue(
            "select concat(count(*), ' ', md5(group_concat(concat_ws('|', MAC, MD5, on1, sj) "
            "order by MAC))) as v from yonghu");
    }
    int Migrate() {
        const std::string command = "env KELVANE_STORE_DIR='" + ServerFolder().string() +
                                    "' KELVANE_STORE_DATABASE=" + database_ + " " +
                                    KELVANE_SOURCE_DIR + "/scripts/store.sh migrate >/dev/null";
        return std::system(command.c_str());
    }
};

// A store deployed before the counts keeps working through today's
// statements, and says once that it is not migrated.
TEST_F(UnmigratedStoreTest, KeepsWorkingThroughTodaysStatementsAndSaysSoOnce) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('a', '', 1, ''), ('b', '', 0, '')");
    ::testing::internal::CaptureStderr();
    RemoteStore storeConnection;
    UserInfo userInfo;
    NoWindows windows;
    EXPECT_EQ(RunVersionGate(storeConnection, client_, "c", "20260105", userInfo, windows),
              GateOutcome::kPassed);
    EXPECT_EQ(userInfo.userCount, 2);
    EXPECT_EQ(UpdateOnlineCounter(client_, "c", windows), 2);
    MarkOffline(client_, "a");
    EXPECT_EQ(UpdateOnlineCounter(client_, "c", windows), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string notice = "kelvane: the store is not migrated";
    EXPECT_EQ(said.find(notice), 0u) << said;
    EXPECT_EQ(said.find(notice, 1), std::string::npos) << said;
}

// Migrating a store with rows keeps every row as it was, counts them, and
// may run again; copies go on as before.
TEST_F(UnmigratedStoreTest, ADeployedStoreUpgradesWithoutLosingARow) {
    for (int i = 0; i < 1000; i += 100) {
        std::string values;
        for (int m = i; m < i + 100; ++m) {
            values += std::string(values.empty() ? "" : ", ") + "('" + MacOf(m) + "', md5('" +
                      MacOf(m) + "'), " + std::to_string(m % 3 == 0 ? 1 : 0) + ", '2025" +
                      std::to_string(1001 + m % 28) + "')";
        }
        Admin("insert into yonghu (MAC, MD5, on1, sj) values " + values);
    }
    const std::string before = Rows();
    ASSERT_EQ(before.substr(0, 5), "1000 ");

    ASSERT_EQ(Migrate(), 0);
    // A copy last seen within the window but before the first migrations'
    // (they made it two minutes, later ones four): running them all again
    // leaves it online, and so does the sweep after them.
    const std::string away = "where MAC='" + MacOf(3) + "'";
    Admin("update yonghu set seen = utc_timestamp() - interval 150 second " + away);
    ASSERT_EQ(Migrate(), 0);
    EXPECT_EQ(AdminValue("select on1 as v from yonghu " + away), "1");
    Admin("call yonghu_sweep()");
    EXPECT_EQ(AdminValue("select on1 as v from yonghu " + away), "1");
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(AdminValue("select concat(machines, '/', online) as v from yonghu_counts"),
              "1000/334");
    EXPECT_EQ(AdminValue("select group_concat(version order by version) as v from "
                         "schema_migrations"),
              "1,2");

    RemoteStore storeConnection;
    UserInfo userInfo;
    NoWindows windows;
    EXPECT_EQ(RunVersionGate(storeConnection, client_, MacOf(1), "20260105", userInfo, windows),
              GateOutcome::kPassed);
    EXPECT_EQ(userInfo.userCount, 1000);
    EXPECT_EQ(UpdateOnlineCounter(client_, MacOf(1), windows), 335);
}

}  // namespace
}  // namespace kelvane::store::testing
