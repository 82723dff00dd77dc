// Reads from a replica that follows the primary by MariaDB's own
// replication, both started by the CTest fixtures with TLS: where the reads
// go, what a paused replica shows, and what a stopped or silent one costs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "lineup/store_lineups.h"
#include "store/startup_duties.h"
#include "store/statements.h"
#include "store_fixture.h"
#include "support/quiet_store.h"

namespace kelvane::store::testing {
namespace {

using Clock = std::chrono::steady_clock;

class NoWindows : public DutyWindows {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
    void OpenLink(const std::string&) override {}
    void EndProgram(int) override {}
    void SetLabelText(const std::string&, const std::string&) override {}
};

const std::filesystem::path kReplicaFolder = KELVANE_STORE_REPLICA_DIR;

int ReplicaPort() {
    std::ifstream in(kReplicaFolder / "port");
    int port = 0;
    in >> port;
    return port;
}

class ReplicaReadsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        replicaAdmin_ = admin_;
        replicaAdmin_.port = ReplicaPort();
        // The test's database may not have reached the replica yet.
        replicaAdmin_.database = "mysql";
        ASSERT_TRUE(replica_.Connect(replicaAdmin_));
        reading_ = client_;
        reading_.readHosts = {{"127.0.0.1", replicaAdmin_.port}};
        CatchUp();
    }

    // Waits until the replica has applied all the primary has logged.
    void CatchUp() {
        const std::string position = AdminValue("select @@gtid_binlog_pos as v");
        ASSERT_EQ(OnReplica("select master_gtid_wait('" + position + "', 30) as v"), "0");
    }
    std::string OnReplica(const std::string& query) {
        replica_.BeginExchange();
        EXPECT_TRUE(replica_.Execute(query)) << query << ": " << replica_.LastError();
        std::string value = "(none)";
        replica_.StoreResult().ReadField("v", value);
        return value;
    }
    std::int32_t Lineups(const StoreSettings& settings) {
        return lineup::StoreLineupServer(settings).SelectLineups().RowCount();
    }

    StoreSettings replicaAdmin_;
    StoreSettings reading_;  // the client account with the replica in read_hosts
    RemoteStore replica_;
    NoWindows windows_;
};

// The counts and the line-ups come from the replica: paused, it shows the
// primary's rows as they were, exactly, and once caught up, as they are.
TEST_F(ReplicaReadsTest, ReadsComeFromTheReplicaWhichMayLagButIsNeverWrong) {
    Admin("insert into yonghu (MAC, on1) values ('a', 1), ('b', 1)");
    CatchUp();
    RefreshConnections kept;
    EXPECT_EQ(UpdateOnlineCounter(kept, reading_, "b", windows_), 2);
    EXPECT_TRUE(kept.replica.IsOpen());
    const std::string clientsOnReplica =
        "select count(*) as v from information_schema.PROCESSLIST where USER='kelvane' and DB='" +
        database_ + "'";
    EXPECT_EQ(OnReplica(clientsOnReplica), "1");

    replica_.BeginExchange();
    ASSERT_TRUE(replica_.Execute("STOP SLAVE SQL_THREAD"));
    Admin("insert into yonghu (MAC, on1) values ('c', 1), ('d', 1)");
    MarkOffline(client_, "a");
    Admin("delete from lineup limit 1");
    EXPECT_EQ(AdminValue("select online as v from yonghu_counts"), "3");
    // Behind by the changes since the pause, and by nothing else.
    EXPECT_EQ(UpdateOnlineCounter(kept, reading_, "b", windows_), 2);
    EXPECT_EQ(Lineups(reading_), 4);
    EXPECT_EQ(Lineups(client_), 3);

    replica_.BeginExchange();
    ASSERT_TRUE(replica_.Execute("START SLAVE SQL_THREAD"));
    CatchUp();
    EXPECT_EQ(UpdateOnlineCounter(kept, reading_, "b", windows_), 3);
    EXPECT_EQ(Lineups(reading_), 3);
    EXPECT_EQ(
        OnReplica("select concat(machines, '/', online) as v from " + database_ + ".yonghu_counts"),
        AdminValue("select concat(count(*), '/', sum(on1 = 1)) as v from yonghu"));
}

// Replicas that cannot be reached are passed over in order, within the
// deadline, down to the primary; writes never go to a replica.
TEST_F(ReplicaReadsTest, AnUnreachableReplicaIsPassedOverWithinTheDeadline) {
    Admin("insert into yonghu (MAC, on1) values ('a', 1)");
    kelvane::testing::QuietStore silent(kelvane::testing::QuietStore::Manner::kSilent);
    ASSERT_NE(silent.port(), 0);
    const StoreHost replica{"127.0.0.1", replicaAdmin_.port};
    const StoreHost nothingListens{"127.0.0.1", 1};
    const StoreHost saysNothing{"127.0.0.1", silent.port()};
    struct Case {
        const char* name;
        std::vector<StoreHost> readHosts;
        bool fromReplica;
    } cases[] = {
        {"nothing listens, then the replica", {nothingListens, replica}, true},
        {"a silent one, then the replica", {saysNothing, replica}, true},
        {"only ones that cannot be reached", {nothingListens, saysNothing}, false},
    };
    for (const Case& c : cases) {
        StoreSettings settings = client_;
        settings.readHosts = c.readHosts;
        settings.deadlineMs = 3000;
        const auto start = Clock::now();
        RefreshConnections kept;
        EXPECT_EQ(UpdateOnlineCounter(kept, settings, "a", windows_), 1) << c.name;
        EXPECT_EQ(Lineups(settings), 4) << c.name;
        // Each duty keeps its deadline (and the silent one gives up its share).
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2 * 3000 + 1000)) << c.name;
        EXPECT_EQ(kept.replica.IsOpen(), c.fromReplica) << c.name;
    }
}

// A replica whose server stops: the next refresh reads from the primary at
// once, and from the replica again once it is back.
TEST(StoppedReplica, TheRefreshFallsBackToThePrimaryAndReturns) {
    Settings loaded = LoadSettings(kReplicaFolder / "client.ini", nullptr);
    StoreSettings settings = loaded.store;
    ASSERT_EQ(settings.readHosts.size(), 1u);
    NoWindows windows;
    RefreshConnections kept;
    ASSERT_TRUE(UpdateOnlineCounter(kept, settings, "none", windows).has_value());
    ASSERT_TRUE(kept.replica.IsOpen());

    const std::string script = "KELVANE_STORE_DIR='" + kReplicaFolder.string() +
                               "' KELVANE_STORE_PRIMARY='" + ServerFolder().string() + "' " +
                               KELVANE_SOURCE_DIR + "/scripts/store.sh ";
    ASSERT_EQ(std::system((script + "down >/dev/null").c_str()), 0);
    const auto start = Clock::now();
    EXPECT_TRUE(UpdateOnlineCounter(kept, settings, "none", windows).has_value());
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(settings.deadlineMs));
    EXPECT_FALSE(kept.replica.IsOpen());

    ASSERT_EQ(std::system((script + "up >/dev/null").c_str()), 0);
    settings.readHosts = LoadSettings(kReplicaFolder / "client.ini", nullptr).store.readHosts;
    EXPECT_TRUE(UpdateOnlineCounter(kept, settings, "none", windows).has_value());
    EXPECT_TRUE(kept.replica.IsOpen());
}

}  // namespace
}  // namespace kelvane::store::testing
