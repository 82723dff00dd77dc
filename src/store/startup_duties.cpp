#include "store/startup_duties.h"

#include <mysqld_error.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <mutex>

#include "platform/adapters.h"
#include "store/machine_identity.h"
#include "store/read_hosts.h"
#include "store/statements.h"
#include "text/gbk.h"

namespace kelvane::store {

namespace {

using text::Gbk;

std::string Caption() {
    return Gbk("信息：");
}

constexpr const char* kUnreachableMessage = "无法连接服务器，请检查网络后重新打开助手！";
constexpr const char* kSettingsOpenMessage =
    "kelvane.ini 可以被其他用户读取或改写，其中的密码没有被采用，无法连接服务器。"
    "请让它只能被你自己读写，然后重新打开助手！";
constexpr const char* kSettingsChangeableMessage =
    "kelvane.ini 可以被其他用户改写，其中的设置都没有被采用，无法连接服务器。"
    "请让它只属于你、只能被你自己读写，然后重新打开助手！";
constexpr const char* kSignInRefusedMessage =
    "服务器要求的登录方式会让密码离开本机，助手不会使用它：请让服务器用 "
    "mysql_native_password、client_ed25519，或在 tls=required 下用 "
    "caching_sha2_password，然后重新打开助手！";
constexpr const char* kLoginRefusedMessage =
    "服务器拒绝了登录：请检查 kelvane.ini 中 [store] 的 user 和 password 后重新打开助手！";

void EndAtGate(RemoteStore& storeConnection, DutyWindows& windows) {
    storeConnection.Close();
    windows.EndProgram(0);
}

// The server's answers when the counts or `seen` are not there (yet), or the
// account may not read them.
bool IsNotMigrated(unsigned int serverError) {
    return serverError == ER_NO_SUCH_TABLE || serverError == ER_BAD_FIELD_ERROR ||
           serverError == ER_TABLEACCESS_DENIED_ERROR ||
           serverError == ER_COLUMNACCESS_DENIED_ERROR;
}

void SayNotMigrated() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::fputs(
            "kelvane: the store is not migrated (it keeps no yonghu_counts): the labels count "
            "its rows instead, and a copy that crashed stays online; run its migrations "
            "(sql/migrations/)\n",
            stderr);
    });
}

// One of the counts the server keeps (`keptCount`, read from `column`), or
// where the store keeps none, the rows of `rowsStatement`. No value when the
// store misses the deadline.
std::optional<std::int32_t> ReadCount(RemoteStore& connection, std::string_view keptCount,
                                      std::string_view column, std::string_view rowsStatement) {
    // As text, not prepared: a server with its query cache on answers the
    // text from the cache before it parses anything, which costs it less than
    // running a prepared statement, and a store without the cache parses a
    // statement this small in little time.
    if (connection.Execute(keptCount)) {
        std::string text;
        if (connection.StoreResult().ReadField(column, text)) {
            std::int32_t count = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, count);
            if (!text.empty() && error == std::errc() && stop == end && count >= 0) return count;
        }
        // The table is there without its row (or with a row that is no count).
        SayNotMigrated();
    } else if (connection.MissedDeadline()) {
        return std::nullopt;
    } else if (IsNotMigrated(connection.LastServerError())) {
        SayNotMigrated();
    }
    connection.Execute(rowsStatement);
    if (connection.MissedDeadline()) return std::nullopt;
    return connection.StoreResult().RowCount();
}

}  // namespace

bool IsWebLink(std::string_view link) {
    const auto startsWith = [&](std::string_view scheme) {
        if (link.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            char c = link[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != scheme[i]) return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (const char c : link) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

GateOutcome RunVersionGate(RemoteStore& storeConnection, const StoreSettings& settings,
                           const std::string& macText, const std::string& dateText,
                           UserInfo& userInfo, DutyWindows& windows) {
    const auto unreachable = [&] {
        // Not a new edition: say what is wrong, and open nothing.
        // When the file's password was not taken, or the server answered
        // and refused the account, that, not the network, is what the player
        // has to fix.
        const char* message = kUnreachableMessage;
        if (settings.settingsRefused) {
            message = kSettingsChangeableMessage;
        } else if (settings.passwordRefused) {
            message = kSettingsOpenMessage;
        } else if (storeConnection.SignInRefused()) {
            message = kSignInRefusedMessage;
        } else if (storeConnection.LoginRefused()) {
            message = kLoginRefusedMessage;
        }
        windows.ShowMessage(Caption(), Gbk(message));
        EndAtGate(storeConnection, windows);
        return GateOutcome::kUnreachable;
    };
    if (!storeConnection.Connect(settings)) return unreachable();

    std::string edition;
    std::string link;
    // A store that falls silent is unreachable, not one of another edition.
    if (!storeConnection.Execute(statements::kSelectEdition) && storeConnection.MissedDeadline()) {
        return unreachable();
    }
    {
        ResultSet result = storeConnection.StoreResult();
        result.ReadField("Edition", edition);
        result.ReadField("download", link);
    }
    if (edition != kProgramEdition) {
        windows.ShowMessage(Caption(),
                            Gbk("版本已更新，请加Q群更新，或者前往你下载的论坛重新下载！！！"));
        if (IsWebLink(link)) windows.OpenLink(link);
        EndAtGate(storeConnection, windows);
        return GateOutcome::kEditionDiffers;
    }

    userInfo.macText = macText;
    const std::string digestText = DigestText(macText);

    // Known by its row, not by the text read back: a machine without an
    // adapter has the empty address and is still known after its first start.
    storeConnection.Execute(statements::kSelectMachine, {macText});
    const bool known = storeConnection.StoreResult().RowCount() > 0;

    const std::optional<std::int32_t> users = ReadCount(
        storeConnection, statements::kSelectMachineCount, "machines", statements::kSelectUsers);
    // A count from a store that fell silent would greet a known player as a
    // new one.
    if (!users) return unreachable();
    userInfo.userCount = *users;
    userInfo.usageText = Gbk("助手被使用：") + std::to_string(userInfo.userCount) + Gbk("人次");

    if (known) {
        storeConnection.Execute(statements::kMarkOnline, {macText});
        storeConnection.Execute(statements::kSetStartDate, {dateText, macText});
    } else {
        windows.ShowMessage(Caption(), Gbk("你是本助手的第") +
                                           std::to_string(userInfo.userCount + 1) +
                                           Gbk("位用户，感谢您的使用，如果有问题请反馈哦！"));
        // However long the player took to read it, the store has its full
        // deadline for the registration.
        storeConnection.BeginExchange();
        storeConnection.Execute(statements::kInsertMachine, {macText, digestText, dateText});
    }
    storeConnection.Close();
    return GateOutcome::kPassed;
}

GateOutcome RunVersionGate(RemoteStore& storeConnection, const StoreSettings& settings,
                           UserInfo& userInfo, DutyWindows& windows) {
    return RunVersionGate(storeConnection, settings, platform::FirstAdapterText(), TodayDateText(),
                          userInfo, windows);
}

std::optional<std::int32_t> UpdateOnlineCounter(RefreshConnections& kept,
                                                const StoreSettings& settings,
                                                const std::string& macText, DutyWindows& windows) {
    const auto start = RemoteStore::Clock::now();
    RemoteStore& primary = kept.primary;
    // A connection opened anew may follow a restart of the server, after
    // which the sweep may have taken this copy out: it marks at once.
    const auto open = [&](const StoreSettings& with) {
        kept.markedAt.reset();
        primary.Connect(with);
    };
    bool reopened = !primary.IsOpen();
    if (reopened) {
        open(settings);
    } else {
        primary.BeginExchange(settings.deadlineMs);
    }
    // After the first statement on a kept connection failed: true when the
    // connection is gone (the server restarted, let it go or ended it) and a
    // new one is open, within what is left of the deadline.
    const auto reopen = [&] {
        if (reopened || primary.LastError().empty() || primary.MissedDeadline() ||
            IsNotMigrated(primary.LastServerError())) {
            return false;
        }
        reopened = true;
        StoreSettings rest = settings;
        rest.deadlineMs = DeadlineLeftMs(start, settings.deadlineMs);
        open(rest);
        return true;
    };

    // Seen first, so that the count holds this copy too.
    if (!kept.markedAt || start - *kept.markedAt >= kSeenMarkPeriod) {
        bool seen = primary.Execute(statements::kMarkSeen, {macText});
        if (!seen && reopen()) seen = primary.Execute(statements::kMarkSeen, {macText});
        if (seen) {
            kept.markedAt = start;
        } else if (IsNotMigrated(primary.LastServerError())) {
            SayNotMigrated();
        }
        if (primary.MissedDeadline()) {
            primary.Close();
            return std::nullopt;
        }
    }

    // The count from a replica when there are any; from the primary when
    // none answers or the one kept fails.
    std::optional<std::int32_t> online;
    if (!settings.readHosts.empty()) {
        RemoteStore& replica = kept.replica;
        // At most half of what is left, so that the primary has the rest.
        if (replica.IsOpen()) {
            replica.BeginExchange(DeadlineLeftMs(start, settings.deadlineMs) / 2);
        } else {
            ConnectToReplica(replica, settings, DeadlineLeftMs(start, settings.deadlineMs));
        }
        if (replica.IsOpen()) {
            online = ReadCount(replica, statements::kSelectOnlineCount, "online",
                               statements::kSelectOnline);
            if (!online || !replica.LastError().empty()) {
                replica.Close();
                online.reset();
            }
        }
        if (!online) primary.BeginExchange(DeadlineLeftMs(start, settings.deadlineMs));
    }
    const auto countOnPrimary = [&] {
        return ReadCount(primary, statements::kSelectOnlineCount, "online",
                         statements::kSelectOnline);
    };
    if (!online) {
        online = countOnPrimary();
        if (!primary.LastError().empty() && reopen()) online = countOnPrimary();
    }
    // A connection that failed is not kept: the next refresh opens another.
    if (!online || !primary.LastError().empty()) primary.Close();
    if (!online) return std::nullopt;
    windows.SetLabelText(Gbk("标签14"), Gbk("当前在线：") + std::to_string(*online) + Gbk("人"));
    return online;
}

std::optional<std::int32_t> UpdateOnlineCounter(const StoreSettings& settings,
                                                const std::string& macText, DutyWindows& windows) {
    RefreshConnections connections;
    return UpdateOnlineCounter(connections, settings, macText, windows);
}

void MarkOffline(const StoreSettings& settings, const std::string& macText) {
    RemoteStore connection;
    if (connection.Connect(settings)) connection.Execute(statements::kMarkOffline, {macText});
}

}  // namespace kelvane::store
