#include "store/remote_store.h"

#include <gtest/gtest.h>
#include <chrono>

#include "store/statements.h"
#include "store_fixture.h"
#include "support/quiet_store.h"
#include "text/gbk.h"

namespace kelvane::store::testing {
namespace {

using kelvane::testing::QuietStore;
using text::Gbk;
namespace statements = kelvane::store::statements;

class RemoteStoreTest : public StoreTest {};

TEST_F(RemoteStoreTest, ReadsLineupsAsGbkTheWayTheLoaderDoes) {
    RemoteStore store;
    ASSERT_TRUE(store.Connect(client_));
    ASSERT_TRUE(store.Execute(statements::kSetNamesGbk));
    ASSERT_TRUE(store.Execute("select * from lineup order by id"));
    ResultSet result = store.StoreResult();
    ASSERT_EQ(result.RowCount(), 4);

    std::string name;
    std::string carry;
    ASSERT_TRUE(result.ReadField(Gbk("阵容名称"), name));
    ASSERT_TRUE(result.ReadField(Gbk("主C"), carry));
    EXPECT_EQ(name, Gbk("烈阳速攻"));
    EXPECT_EQ(carry, Gbk("烈阳女皇"));

    for (int i = 0; i < 3; ++i) result.NextRow();
    std::string contributor = "unchanged";
    std::string second = "unchanged";
    ASSERT_TRUE(result.ReadField(Gbk("投稿人"), contributor));  // NULL
    ASSERT_TRUE(result.ReadField(Gbk("副C"), second));          // empty text
    EXPECT_EQ(contributor, "");
    EXPECT_EQ(second, "");

    // Past the last row, the last row is still read.
    EXPECT_FALSE(result.NextRow());
    EXPECT_FALSE(result.NextRow());
    ASSERT_TRUE(result.ReadField(Gbk("阵容名称"), name));
    EXPECT_EQ(name, Gbk("北冥坦克"));
}

TEST_F(RemoteStoreTest, ReadFieldMatchesNamesExactlyAndLeavesTheVariableOtherwise) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('00-1A-2B-3C-4D-5E', '', 1, '20260101')");
    RemoteStore store;
    ASSERT_TRUE(store.Connect(client_));

    ASSERT_TRUE(store.Execute("select * from yonghu"));
    ResultSet result = store.StoreResult();
    std::string value = "unchanged";
    EXPECT_FALSE(result.ReadField("mac", value));
    EXPECT_FALSE(result.ReadField("MAC ", value));
    EXPECT_EQ(value, "unchanged");
    EXPECT_TRUE(result.ReadField("MAC", value));
    EXPECT_EQ(value, "00-1A-2B-3C-4D-5E");
    EXPECT_TRUE(result.ReadField("on1", value));
    EXPECT_EQ(value, "1");

    ASSERT_TRUE(store.Execute("select 'first' as v, 'second' as v"));
    result = store.StoreResult();
    EXPECT_TRUE(result.ReadField("v", value));
    EXPECT_EQ(value, "first");

    // No row at all, and no row with ID 3.
    Admin("delete from gengxing");
    ASSERT_TRUE(store.Execute(statements::kSelectEdition));
    result = store.StoreResult();
    EXPECT_TRUE(result.IsValid());
    EXPECT_EQ(result.RowCount(), 0);
    std::string edition;
    EXPECT_FALSE(result.ReadField("Edition", edition));
    EXPECT_EQ(edition, "");

    // A statement without a result, and a failing one, leave no result.
    EXPECT_TRUE(store.Execute(statements::kMarkOffline, {"00-1A-2B-3C-4D-5E"}));
    EXPECT_FALSE(store.StoreResult().IsValid());
    EXPECT_FALSE(store.Execute("select * from no_such_table"));
    result = store.StoreResult();
    EXPECT_FALSE(result.IsValid());
    EXPECT_EQ(result.RowCount(), 0);
    // The result is handed over once.
    ASSERT_TRUE(store.Execute("select 1 as v"));
    EXPECT_EQ(store.StoreResult().RowCount(), 1);
    EXPECT_EQ(store.StoreResult().RowCount(), 0);
}

TEST_F(RemoteStoreTest, PreparedStatementsReturnRowsWithNullsAndNumbers) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('A', 'digest', 1, '20260101')");
    RemoteStore store;
    ASSERT_TRUE(store.Connect(client_));
    ASSERT_TRUE(store.Execute(statements::kSelectMachine, {"A"}));
    ResultSet result = store.StoreResult();
    ASSERT_EQ(result.RowCount(), 1);
    std::string value;
    EXPECT_TRUE(result.ReadField("MD5", value));
    EXPECT_EQ(value, "digest");
    EXPECT_TRUE(result.ReadField("on1", value));
    EXPECT_EQ(value, "1");

    ASSERT_TRUE(store.Execute("select ? as v, NULL as n, 12345678901 as big, '' as e", {"x"}));
    result = store.StoreResult();
    value = "unchanged";
    EXPECT_TRUE(result.ReadField("n", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(result.ReadField("big", value));
    EXPECT_EQ(value, "12345678901");
    EXPECT_TRUE(result.ReadField("v", value));
    EXPECT_EQ(value, "x");

    // The wrong number of values is refused, not sent.
    EXPECT_FALSE(store.Execute(statements::kSetStartDate, {"20260101"}));
    EXPECT_FALSE(store.Execute(statements::kSelectMachine, {}));
}

// A statement with values is prepared once on a connection: run again, it
// takes its new values and reads the rows as they are now, also after a
// migration has changed the table under it.
TEST_F(RemoteStoreTest, AConnectionPreparesAStatementOnceAndRunsItAgainAsNew) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('A', 'a', 1, ''), ('B', 'b', 0, '')");
    RemoteStore store;
    ASSERT_TRUE(store.Connect(client_));
    const auto read = [&](const char* mac, const char* column) {
        std::string value = "(none)";
        EXPECT_TRUE(store.Execute(statements::kSelectMachine, {mac}));
        store.StoreResult().ReadField(column, value);
        return value;
    };
    const auto prepared = [&] {
        std::string value;
        store.Execute("show session status like 'Com_stmt_prepare'");
        store.StoreResult().ReadField("Value", value);
        return value;
    };
    EXPECT_EQ(read("A", "MD5"), "a");
    EXPECT_EQ(read("B", "MD5"), "b");
    Admin("update yonghu set MD5='changed' where MAC='A'");
    EXPECT_EQ(read("A", "MD5"), "changed");
    EXPECT_EQ(prepared(), "1");

    Admin("alter table yonghu add column extra int not null default 7");
    EXPECT_EQ(read("A", "extra"), "7");
    EXPECT_EQ(read("B", "MD5"), "b");
}

// Values with quotes, backslashes and a GBK character whose second byte is
// "\" travel as parameters and come back byte for byte; none escapes its
// string to touch another row.
TEST_F(RemoteStoreTest, HostileValuesRoundTripAndTouchNoOtherRow) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('bystander', '', 1, '20260101')");
    const std::string hostile[] = {
        "'",
        "\\",
        "\\'",
        "a' OR '1'='1",
        "\"; drop table x",
        "%_",
        Gbk("表") + "\x95\x5C" + "'",  // second byte 0x5C
        "\x95\x5C",
        "x' -- ",
    };
    RemoteStore store;
    ASSERT_TRUE(store.Connect(client_));
    for (const std::string& mac : hostile) {
        ASSERT_TRUE(store.Execute(statements::kInsertMachine, {mac, "d", "20260102"})) << mac;
    }
    for (const std::string& mac : hostile) {
        ASSERT_TRUE(store.Execute(statements::kSelectMachine, {mac}));
        ResultSet result = store.StoreResult();
        ASSERT_EQ(result.RowCount(), 1) << mac;
        std::string read;
        result.ReadField("MAC", read);
        EXPECT_EQ(read, mac);
        ASSERT_TRUE(store.Execute(statements::kMarkOffline, {mac}));
    }
    // "\xBF'" would close the literal if the value were escaped for one
    // character set and read in another. The server may refuse the malformed
    // GBK; either way no row changes.
    store.Execute(statements::kMarkOffline, {"\xBF' OR 1=1 -- "});
    EXPECT_EQ(AdminValue("select on1 as v from yonghu where MAC='bystander'"), "1");
    EXPECT_EQ(AdminCount("select * from yonghu where on1=1"), 1);
    EXPECT_EQ(AdminCount("select * from yonghu"), 1 + static_cast<int>(std::size(hostile)));
}

TEST_F(RemoteStoreTest, ClientAccountMayDoOnlyWhatTheProgramNeeds) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('A', 'digest', 1, '20260101')");
    RemoteStore store;
    ASSERT_TRUE(store.Connect(client_));
    struct Case {
        std::string statement;
        bool allowed;
    } cases[] = {
        {"select * from gengxing", true},
        {"select * from lineup", true},
        {"select * from yonghu", true},
        {"insert into yonghu (MAC, MD5, on1, sj) values ('B', '', 1, '20260101')", true},
        {"update yonghu set on1=0, sj='20260102' where MAC='A'", true},
        {"delete from yonghu", false},
        {"drop table yonghu", false},
        {"drop table lineup", false},
        {"truncate table yonghu", false},
        {"update yonghu set MAC='C' where MAC='A'", false},
        {"update yonghu set MD5='x'", false},
        {"update gengxing set Edition='9.9'", false},
        {"insert into lineup (id) values (99)", false},
        {"delete from lineup", false},
        {"create table extra (a int)", false},
        {"alter table yonghu add column x int", false},
        {"select * from mysql.user", false},
        {"grant select on yonghu to 'kelvane'@'127.0.0.1'", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.Execute(c.statement), c.allowed) << c.statement;
    }
    EXPECT_EQ(AdminCount("select * from yonghu"), 2);
    EXPECT_EQ(AdminCount("select * from lineup"), 4);
    EXPECT_EQ(AdminValue("select Edition as v from gengxing where ID=3"), "3.3");
    EXPECT_EQ(AdminValue("select MD5 as v from yonghu where MAC='A'"), "digest");
}

TEST_F(RemoteStoreTest, AFailedConnectionBehavesLikeOneWhoseStatementsFail) {
    StoreSettings wrongPassword = client_;
    wrongPassword.password += "x";
    StoreSettings noServer = client_;
    noServer.port = 1;  // nothing listens there
    StoreSettings noHost = client_;
    noHost.host.clear();
    for (const StoreSettings& settings : {wrongPassword, noServer, noHost}) {
        RemoteStore store;
        EXPECT_FALSE(store.Connect(settings));
        EXPECT_FALSE(store.IsOpen());
        EXPECT_FALSE(store.Execute(statements::kSelectEdition));
        EXPECT_FALSE(store.Execute(statements::kMarkOffline, {"A"}));
        ResultSet result = store.StoreResult();
        EXPECT_FALSE(result.IsValid());
        EXPECT_EQ(result.RowCount(), 0);
        std::string value = "unchanged";
        EXPECT_FALSE(result.ReadField("Edition", value));
        EXPECT_FALSE(result.NextRow());
        EXPECT_EQ(value, "unchanged");
        store.Close();
        store.Close();
    }
    // The same object connects again once the settings are right.
    RemoteStore store;
    EXPECT_FALSE(store.Connect(wrongPassword));
    EXPECT_TRUE(store.Connect(client_));
    EXPECT_TRUE(store.Execute(statements::kSelectEdition));
}

TEST_F(RemoteStoreTest, TheDeadlineBoundsTheWholeExchangeNotEachRead) {
    client_.deadlineMs = 2000;
    RemoteStore store;
    ASSERT_TRUE(store.Connect(client_));
    EXPECT_TRUE(store.Execute("select sleep(0.8)"));
    EXPECT_TRUE(store.Execute("select sleep(0.8)"));
    // Each read is well within 2 s; together they are not.
    EXPECT_FALSE(store.Execute("select sleep(0.8)"));
    EXPECT_TRUE(store.MissedDeadline());
    EXPECT_FALSE(store.Execute("select 1"));  // at once, nothing sent

    // A new exchange on a connection gets a deadline of its own.
    ASSERT_TRUE(store.Connect(client_));
    EXPECT_FALSE(store.MissedDeadline());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(store.Execute("select sleep(0.8)")) << i;
        store.BeginExchange();
    }
}

// A port that accepts connections and never says a word, and one that
// drips the start of a greeting a byte at a time: each wait for a byte is
// short, so only a deadline over the whole exchange ends them in time.
TEST(RemoteStoreDeadline, ASilentOrDrippingServerIsGivenUpAtTheDeadline) {
    for (const auto manner : {QuietStore::Manner::kSilent, QuietStore::Manner::kDrip}) {
        QuietStore quiet(manner);
        ASSERT_NE(quiet.port(), 0);
        StoreSettings settings;
        settings.host = "127.0.0.1";
        settings.port = quiet.port();
        settings.user = "kelvane";
        settings.password = "irrelevant";
        settings.deadlineMs = 1000;

        RemoteStore store;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(store.Connect(settings));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(store.MissedDeadline());
        EXPECT_NE(store.LastError().find("1000 ms"), std::string::npos) << store.LastError();
        // Generous bound: the point is the deadline, not the server's pace.
        EXPECT_LT(elapsed, std::chrono::seconds(4));
    }
}

}  // namespace
}  // namespace kelvane::store::testing
