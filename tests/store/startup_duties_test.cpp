#include "store/startup_duties.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/adapters.h"
#include "store/machine_identity.h"
#include "store/statements.h"
#include "store_fixture.h"
#include "support/quiet_store.h"
#include "text/gbk.h"

namespace kelvane::store::testing {
namespace {

using text::Gbk;
using text::Utf8;

// Records what the duties ask of the windows, as UTF-8 lines.
class RecordingWindows : public DutyWindows {
  public:
    void ShowMessage(const std::string& caption, const std::string& text) override {
        calls.push_back("message " + Utf8(caption) + " " + Utf8(text));
        if (onMessage) onMessage();
    }
    void OpenLink(const std::string& link) override { calls.push_back("open " + link); }
    void EndProgram(int exitCode) override { calls.push_back("end " + std::to_string(exitCode)); }
    void SetLabelText(const std::string& labelName, const std::string& text) override {
        calls.push_back("label " + Utf8(labelName) + " " + Utf8(text));
    }

    std::vector<std::string> calls;
    std::function<void()> onMessage;
};

const std::string kUnreachableMessage = "message 信息： 无法连接服务器，请检查网络后重新打开助手！";
const std::string kEditionMessage =
    "message 信息： 版本已更新，请加Q群更新，或者前往你下载的论坛重新下载！！！";
const std::string kMac = "00-1A-2B-3C-4D-5E";

class StartupDutiesTest : public StoreTest {
  protected:
    GateOutcome Gate(const std::string& mac, const std::string& date = "20260105") {
        return RunVersionGate(storeConnection, client_, mac, date, userInfo, windows);
    }

    RemoteStore storeConnection;
    UserInfo userInfo;
    RecordingWindows windows;
};

TEST_F(StartupDutiesTest, AnyOtherEditionEndsTheProgramAndRegistersNothing) {
    struct Case {
        std::string edition;  // SQL literal
        std::string link;     // SQL literal
        std::vector<std::string> calls;
    } cases[] = {
        {"'3.3 '",
         "'https://example.org/new'",
         {kEditionMessage, "open https://example.org/new", "end 0"}},
        {"'3.30'",
         "'HTTP://example.org/new'",
         {kEditionMessage, "open HTTP://example.org/new", "end 0"}},
        {"'3.2'", "''", {kEditionMessage, "end 0"}},
        {"NULL", "NULL", {kEditionMessage, "end 0"}},
        {"'3.4'", "'file:///etc/passwd'", {kEditionMessage, "end 0"}},
        {"'3.4'", "'javascript:alert(1)'", {kEditionMessage, "end 0"}},
        {"'3.4'", "'https://example.org/a b'", {kEditionMessage, "end 0"}},
        {"'3.4'", "'-e https://example.org/'", {kEditionMessage, "end 0"}},
    };
    for (const Case& c : cases) {
        Admin("update gengxing set Edition=" + c.edition + ", download=" + c.link + " where ID=3");
        windows.calls.clear();
        EXPECT_EQ(Gate(kMac), GateOutcome::kEditionDiffers) << c.edition;
        EXPECT_EQ(windows.calls, c.calls) << c.edition << " " << c.link;
        EXPECT_FALSE(storeConnection.IsOpen());
    }
    // Without the row of ID 3 the edition reads empty.
    Admin("update gengxing set ID=4 where ID=3");
    windows.calls.clear();
    EXPECT_EQ(Gate(kMac), GateOutcome::kEditionDiffers);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{kEditionMessage, "end 0"}));
    EXPECT_EQ(AdminCount("select * from yonghu"), 0);
    EXPECT_EQ(userInfo.macText, "");
}

TEST_F(StartupDutiesTest, AnUnreachableStoreSaysSoAndOpensNothing) {
    client_.port = 1;
    EXPECT_EQ(Gate(kMac), GateOutcome::kUnreachable);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{kUnreachableMessage, "end 0"}));
}

// A server that answers and refuses the account sends the player to the
// account in kelvane.ini, not to the network.
TEST_F(StartupDutiesTest, ARefusedLoginNamesTheAccountNotTheNetwork) {
    const std::string refused =
        "message 信息： 服务器拒绝了登录：请检查 kelvane.ini 中 [store] 的 user 和 password "
        "后重新打开助手！";
    const StoreSettings good = client_;
    struct Case {
        const char* name;
        std::function<void(StoreSettings&)> change;
        std::string message;
    } cases[] = {
        {"wrong password", [](StoreSettings& s) { s.password += "x"; }, refused},
        {"unknown user", [](StoreSettings& s) { s.user = "nobody_here"; }, refused},
        {"no access to the database", [](StoreSettings& s) { s.database = "mysql"; }, refused},
        {"nothing listens", [](StoreSettings& s) { s.port = 1; }, kUnreachableMessage},
    };
    for (const Case& c : cases) {
        client_ = good;
        c.change(client_);
        windows.calls.clear();
        EXPECT_EQ(Gate(kMac), GateOutcome::kUnreachable) << c.name;
        EXPECT_EQ(windows.calls, (std::vector<std::string>{c.message, "end 0"})) << c.name;
        EXPECT_EQ(storeConnection.LoginRefused(), c.message == refused) << c.name;
    }
    EXPECT_EQ(AdminCount("select * from yonghu"), 0);
}

// Without its password, refused because others could read or change the
// settings file, the gate names the file, not the network.
TEST_F(StartupDutiesTest, APasswordRefusedForTheFilesModeIsWhatTheMessageNames) {
    client_.password.clear();
    client_.passwordRefused = true;
    EXPECT_EQ(Gate(kMac), GateOutcome::kUnreachable);
    EXPECT_EQ(windows.calls,
              (std::vector<std::string>{"message 信息： kelvane.ini "
                                        "可以被其他用户读取或改写，其中的密码没有被采用，无法连接服"
                                        "务器。请让它只能被你自己读写，然后重新打开助手！",
                                        "end 0"}));
}

// Nothing taken from a settings file others could change: the gate names
// the file, not the network.
TEST_F(StartupDutiesTest, SettingsRefusedForTheFilesModeAreWhatTheMessageNames) {
    client_.host.clear();
    client_.settingsRefused = true;
    EXPECT_EQ(Gate(kMac), GateOutcome::kUnreachable);
    EXPECT_EQ(windows.calls,
              (std::vector<std::string>{"message 信息： kelvane.ini "
                                        "可以被其他用户改写，其中的设置都没有被采用，无法连接服务器"
                                        "。请让它只属于你、只能被你自己读写，然后重新打开助手！",
                                        "end 0"}));
}

// A store that stops answering half-way (here: its user table is locked) is
// unreachable: no greeting of a known player as a new one, no edition
// message, and the counter leaves its label.
TEST_F(StartupDutiesTest, AStoreThatStallsMidWayIsUnreachableAndLeavesTheLabel) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('" + kMac + "', '', 1, '20250101')");
    Admin("LOCK TABLES yonghu WRITE");
    client_.deadlineMs = 1000;
    EXPECT_EQ(Gate(kMac), GateOutcome::kUnreachable);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{kUnreachableMessage, "end 0"}));
    windows.calls.clear();
    EXPECT_EQ(UpdateOnlineCounter(client_, kMac, windows), std::nullopt);
    EXPECT_TRUE(windows.calls.empty());
    Admin("UNLOCK TABLES");
    EXPECT_EQ(UpdateOnlineCounter(client_, kMac, windows), 1);
}

TEST_F(StartupDutiesTest, AFirstStartNamesTheNextUserAndInsertsAfterTheMessage) {
    for (int i = 0; i < 41; ++i) {
        Admin("insert into yonghu (MAC, MD5, on1, sj) values ('machine-" + std::to_string(i) +
              "', '', 0, '20250101')");
    }
    std::int32_t rowsDuringMessage = -1;
    windows.onMessage = [&] { rowsDuringMessage = AdminCount("select * from yonghu"); };

    EXPECT_EQ(Gate(kMac, "20270105"), GateOutcome::kPassed);
    EXPECT_EQ(windows.calls,
              (std::vector<std::string>{
                  "message 信息： 你是本助手的第42位用户，感谢您的使用，如果有问题请反馈哦！"}));
    EXPECT_EQ(rowsDuringMessage, 41);
    EXPECT_EQ(userInfo.macText, kMac);
    EXPECT_EQ(userInfo.userCount, 41);
    EXPECT_EQ(userInfo.usageText, Gbk("助手被使用：41人次"));
    EXPECT_FALSE(storeConnection.IsOpen());

    EXPECT_EQ(AdminCount("select * from yonghu"), 42);
    EXPECT_EQ(
        AdminValue("select concat_ws(' ', MD5, on1, sj) as v from yonghu where MAC='" + kMac + "'"),
        DigestText(kMac) + " 1 20270105");
}

TEST_F(StartupDutiesTest, AKnownMachineChangesOnlyItsOnlineMarkAndDate) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('" + kMac +
          "', 'kept', 0, '20250101'), ('other', 'other', 0, '20250101')");
    EXPECT_EQ(Gate(kMac, "20260105"), GateOutcome::kPassed);
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_EQ(userInfo.userCount, 2);
    EXPECT_EQ(userInfo.usageText, Gbk("助手被使用：2人次"));
    EXPECT_EQ(AdminValue("select group_concat(concat_ws(' ', MAC, MD5, on1, sj) order by MAC "
                         "separator ', ') as v from yonghu"),
              kMac + " kept 1 20260105, other other 0 20250101");
}

// Machines without an adapter share the empty address and so one row; the
// second start finds it and is not greeted as a new user again.
TEST_F(StartupDutiesTest, MachinesWithoutAnAdapterShareOneRow) {
    EXPECT_EQ(Gate(""), GateOutcome::kPassed);
    EXPECT_EQ(windows.calls.size(), 1u);
    MarkOffline(client_, "");
    EXPECT_EQ(Gate(""), GateOutcome::kPassed);
    EXPECT_EQ(windows.calls.size(), 1u);
    EXPECT_EQ(AdminValue("select group_concat(concat_ws(' ', MD5, on1)) as v from yonghu"),
              DigestText("") + " 1");
}

TEST_F(StartupDutiesTest, TheRealAdapterAndTodayAreRecorded) {
    EXPECT_EQ(RunVersionGate(storeConnection, client_, userInfo, windows), GateOutcome::kPassed);
    EXPECT_EQ(userInfo.macText, platform::FirstAdapterText());
    EXPECT_EQ(AdminValue("select concat_ws(' ', MAC, sj) as v from yonghu"),
              userInfo.macText + " " + TodayDateText());
}

TEST_F(StartupDutiesTest, OnlineCounterAndOfflineMarkFollowTheRows) {
    Admin(
        "insert into yonghu (MAC, MD5, on1, sj) values ('a', '', 1, ''), ('b', '', 0, ''), "
        "('c', '', 1, '')");
    EXPECT_EQ(Gate(kMac), GateOutcome::kPassed);
    windows.calls.clear();

    EXPECT_EQ(UpdateOnlineCounter(client_, kMac, windows), 3);  // the own machine included
    MarkOffline(client_, kMac);
    MarkOffline(client_, "a");
    // As the copy on machine c sees it.
    EXPECT_EQ(UpdateOnlineCounter(client_, "c", windows), 1);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"label 标签14 当前在线：3人",
                                                       "label 标签14 当前在线：1人"}));
    EXPECT_EQ(AdminValue("select group_concat(MAC order by MAC) as v from yonghu where on1=0"),
              "00-1A-2B-3C-4D-5E,a,b");
}

// A refresh on a kept connection signs in once: later refreshes, however
// long after, use the same connection, and one the server let go is opened
// again within the refresh.
TEST_F(StartupDutiesTest, AKeptConnectionServesTheRefreshesAndIsOpenedAgainWhenLost) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('a', '', 1, ''), ('" + kMac +
          "', '', 1, '')");
    const std::string connections =
        "select coalesce(group_concat(ID), 'none') as v from information_schema.PROCESSLIST "
        "where USER='kelvane' and DB='" +
        database_ + "'";
    client_.deadlineMs = 500;
    RefreshConnections kept;
    EXPECT_EQ(UpdateOnlineCounter(kept, client_, kMac, windows), 2);
    const std::string first = AdminValue(connections);
    EXPECT_NE(first, "none");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // past one deadline
    EXPECT_EQ(UpdateOnlineCounter(kept, client_, kMac, windows), 2);
    EXPECT_EQ(AdminValue(connections), first);

    Admin("KILL " + first);
    MarkOffline(client_, "a");
    EXPECT_EQ(UpdateOnlineCounter(kept, client_, kMac, windows), 1);
    const std::string second = AdminValue(connections);
    EXPECT_NE(second, first);
    EXPECT_NE(second, "none");
    EXPECT_EQ(windows.calls.back(), "label 标签14 当前在线：1人");
}

// Whatever a bad server does, every duty ends by the deadline: the gate
// says the store cannot be reached, the counter leaves its label as it was.
TEST(BadStore, EveryDutyEndsByTheDeadline) {
    using Clock = std::chrono::steady_clock;
    for (const auto manner : {kelvane::testing::QuietStore::Manner::kSilent,
                              kelvane::testing::QuietStore::Manner::kDrip}) {
        kelvane::testing::QuietStore quiet(manner);
        ASSERT_NE(quiet.port(), 0);
        StoreSettings settings;
        settings.host = "127.0.0.1";
        settings.port = quiet.port();
        settings.user = "kelvane";
        settings.password = "irrelevant";
        settings.deadlineMs = 1000;
        // Generous: the point is the deadline, not the server's pace.
        const auto bound = std::chrono::seconds(4);

        RemoteStore storeConnection;
        UserInfo userInfo;
        RecordingWindows windows;
        auto start = Clock::now();
        EXPECT_EQ(RunVersionGate(storeConnection, settings, kMac, "20260105", userInfo, windows),
                  GateOutcome::kUnreachable);
        EXPECT_LT(Clock::now() - start, bound);
        EXPECT_EQ(windows.calls, (std::vector<std::string>{kUnreachableMessage, "end 0"}));

        windows.calls.clear();
        start = Clock::now();
        EXPECT_EQ(UpdateOnlineCounter(settings, kMac, windows), std::nullopt);
        RefreshConnections kept;
        EXPECT_EQ(UpdateOnlineCounter(kept, settings, kMac, windows), std::nullopt);
        EXPECT_FALSE(kept.primary.IsOpen());
        EXPECT_TRUE(windows.calls.empty());
        MarkOffline(settings, kMac);
        EXPECT_LT(Clock::now() - start, 3 * bound);
    }
}

// A store of its own, stopped while the program runs: the counter shows 0 and
// the offline mark returns without changing anything.
TEST(StoppedStore, CounterShowsZeroAndOfflineMarkReturns) {
    char folderPattern[] = "/tmp/kelvane-store-XXXXXX";
    ASSERT_NE(::mkdtemp(folderPattern), nullptr);
    const std::filesystem::path folder = folderPattern;
    const std::string script = std::string(KELVANE_SOURCE_DIR) + "/scripts/store.sh";
    const std::string environment =
        "env -u KELVANE_STORE_PORT KELVANE_STORE_DIR=" + folder.string();
    ASSERT_EQ(std::system((environment + " " + script + " up >/dev/null").c_str()), 0);
    StoreSettings settings = LoadSettings(folder / "client.ini", nullptr).store;

    RemoteStore storeConnection;
    UserInfo userInfo;
    RecordingWindows windows;
    EXPECT_EQ(RunVersionGate(storeConnection, settings, "AA-BB-CC-DD-EE-FF", "20260105", userInfo,
                             windows),
              GateOutcome::kPassed);
    EXPECT_EQ(UpdateOnlineCounter(settings, "AA-BB-CC-DD-EE-FF", windows), 1);

    RemoteStore openAcrossTheStop;
    ASSERT_TRUE(openAcrossTheStop.Connect(settings));

    ASSERT_EQ(std::system((environment + " " + script + " down >/dev/null").c_str()), 0);
    EXPECT_FALSE(openAcrossTheStop.Execute(statements::kSelectOnline));
    EXPECT_FALSE(openAcrossTheStop.Execute(statements::kMarkOffline, {"AA-BB-CC-DD-EE-FF"}));
    EXPECT_EQ(openAcrossTheStop.StoreResult().RowCount(), 0);
    EXPECT_EQ(UpdateOnlineCounter(settings, "AA-BB-CC-DD-EE-FF", windows), 0);
    MarkOffline(settings, "AA-BB-CC-DD-EE-FF");
    EXPECT_EQ(windows.calls.back(), "label 标签14 当前在线：0人");

    // Back up, the row is as it was: still online.
    ASSERT_EQ(std::system((environment + " " + script + " up >/dev/null").c_str()), 0);
    // Another server may have taken the port meanwhile.
    settings = LoadSettings(folder / "client.ini", nullptr).store;
    EXPECT_EQ(UpdateOnlineCounter(settings, "AA-BB-CC-DD-EE-FF", windows), 1);
    std::system((environment + " " + script + " down >/dev/null").c_str());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kelvane::store::testing
