// The store at the cadence of real copies: N simulated copies, each starting
// at a random moment, then doing what a running copy does every 12 s, and
// leaving once the run's time is up:
//
//   start    the version gate and usage registry, then the line-up load
//   refresh  the online counter every 12 s, with the seen mark where the
//            counts are kept (at each refresh on a fresh connection, once a
//            mark period on a kept one)
//   exit     the offline mark
//
// Copies start over a ramp (--ramp-seconds, by default 12 s or one second
// per hundred copies, whichever is longer), then run for --seconds more.
// The duties run on a pool of workers (--workers, 256 by default), each
// handed its duty by one dispatcher at the copy's own time. A tenth as
// many machines again crashed before the run: online in their rows, never
// seen again. A kept copy marks itself seen at its first refresh, as a copy
// does after its start, and then as a copy that has run for a while: its
// next mark falls at a random point of the mark period (kSeenMarkPeriod),
// not a whole period after the first, so that the marks of a run shorter
// than a period come at their steady pace. Ways (--way):
//
//   rows     the statements that count rows: "select on1 from yonghu" at
//            start, "... where on1=1" at each refresh, on a fresh connection
//            each (on a database without the kept counts)
//   counts   the program's own duties: kept counts, seen marks, a fresh
//            connection for each duty
//   kept     the same with the refreshes on connections each copy keeps,
//            opened again after a failure, as the overlay does
//   replica  kept, with the counts and the line-ups read from a replica
//            (--read-host), as with read_hosts; its CPU is given apart
//
// Prints "figure NAME VALUE UNIT" lines: refresh p50/p99 and the server's
// CPU per refresh while every copy runs (the refreshes among the starts and
// in the period after them, when thousands of copies sign in, have a p99 of
// their own), the share of those refreshes that sent a seen mark, how far
// the last count each copy
// showed was from the copies running, and whether the rows came out exact. Its checks use
// connections opened after the load.
//
// The count error is that of each copy's last count against the copies
// online when that refresh began.
//
//   kelvane_store_cadence --client FILE --admin FILE --database NAME
//                         --server-pid PID --way rows|counts|kept|replica
//                         --copies N --seconds S [--ramp-seconds R] [--workers W]
//                         [--read-host HOST:PORT --replica-pid PID]
//
// Exit status: 0 when the rows came out exact, 1 when not, 2 on bad
// arguments or an unreachable store.
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lineup/store_lineups.h"
#include "server_cpu.h"
#include "store/machine_identity.h"
#include "store/remote_store.h"
#include "store/startup_duties.h"
#include "store/statements.h"
#include "store/store_settings.h"

namespace {

namespace statements = kelvane::store::statements;
using kelvane::store::DutyWindows;
using kelvane::store::GateOutcome;
using kelvane::store::RemoteStore;
using kelvane::store::StoreSettings;
using Clock = std::chrono::steady_clock;
using kelvane::bench::ServerCpuMs;

constexpr auto kPeriod = std::chrono::seconds(12);

enum class Way { kNone = 0, kRows, kCounts, kKept, kReplica };

class QuietWindows : public DutyWindows {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
    void OpenLink(const std::string&) override {}
    void EndProgram(int) override {}
    void SetLabelText(const std::string&, const std::string&) override {}
};

enum class Duty { kNone = 0, kStart, kRefresh, kExit };

struct Copy {
    std::string mac;
    Clock::time_point startAt;
    int refreshesLeft = 0;
    kelvane::store::RefreshConnections kept;  // the kept way's connections
    // How long before its first mark a kept copy's last one was, as though
    // it had run for a while: its next mark is due within a period.
    Clock::duration markedBefore{};
    bool passed = false;
    std::optional<std::int32_t> lastCount;
    // When its row came online, when its last counted refresh began, and
    // when it began to leave: the truth its count is held against.
    std::optional<Clock::time_point> onlineAt;
    Clock::time_point lastCountAt;
    std::optional<Clock::time_point> leftAt;
};

struct Event {
    Clock::time_point at;
    std::size_t copy = 0;
    Duty duty = Duty::kNone;
    bool operator>(const Event& other) const { return at > other.at; }
};

struct Timing {
    Clock::time_point startedAt;
    double ms = 0;
    double lateMs = 0;
    bool marked = false;  // a refresh that sent the seen mark
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::string MacOf(int machine) {
    char text[32];
    std::snprintf(text, sizeof text, "02-00-00-%02X-%02X-%02X", (machine >> 16) & 0xFF,
                  (machine >> 8) & 0xFF, machine & 0xFF);
    return text;
}

std::int32_t Count(RemoteStore& admin, const std::string& query) {
    admin.BeginExchange();
    admin.Execute(query);
    return admin.StoreResult().RowCount();
}

std::string Value(RemoteStore& admin, const std::string& query, const char* column) {
    admin.BeginExchange();
    admin.Execute(query);
    std::string value = "(none)";
    admin.StoreResult().ReadField(column, value);
    return value;
}

// The start-up duties with the statements that count rows.
bool StartCountingRows(const StoreSettings& client, const std::string& mac,
                       const std::string& date) {
    RemoteStore connection;
    if (!connection.Connect(client)) return false;
    connection.Execute(statements::kSelectEdition);
    std::string edition;
    connection.StoreResult().ReadField("Edition", edition);
    connection.Execute(statements::kSelectMachine, {mac});
    const bool known = connection.StoreResult().RowCount() > 0;
    connection.Execute(statements::kSelectUsers);
    connection.StoreResult();
    const bool done = known ? connection.Execute(statements::kMarkOnline, {mac}) &&
                                  connection.Execute(statements::kSetStartDate, {date, mac})
                            : connection.Execute(statements::kInsertMachine,
                                                 {mac, kelvane::store::DigestText(mac), date});
    return edition == kelvane::store::kProgramEdition && done;
}

std::optional<std::int32_t> RefreshCountingRows(const StoreSettings& client) {
    RemoteStore connection;
    connection.Connect(client);
    if (!connection.Execute(statements::kSelectOnline)) return std::nullopt;
    return connection.StoreResult().RowCount();
}

}  // namespace

int main(int argc, char** argv) {
    std::string clientFile;
    std::string adminFile;
    std::string wayName;
    std::string database;
    std::string readHost;
    int serverPid = 0;
    int replicaPid = 0;
    int copies = 0;
    int seconds = 0;
    int workers = 256;
    int ramp = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const char* value = argv[i + 1];
        if (arg == "--client") {
            clientFile = value;
        } else if (arg == "--admin") {
            adminFile = value;
        } else if (arg == "--database") {
            database = value;
        } else if (arg == "--way") {
            wayName = value;
        } else if (arg == "--read-host") {
            readHost = value;
        } else if (arg == "--replica-pid") {
            replicaPid = std::atoi(value);
        } else if (arg == "--server-pid") {
            serverPid = std::atoi(value);
        } else if (arg == "--copies") {
            copies = std::atoi(value);
        } else if (arg == "--seconds") {
            seconds = std::atoi(value);
        } else if (arg == "--ramp-seconds") {
            ramp = std::atoi(value);
        } else if (arg == "--workers") {
            workers = std::atoi(value);
        } else {
            std::fprintf(stderr, "store_cadence: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    const Way way = wayName == "rows"      ? Way::kRows
                    : wayName == "counts"  ? Way::kCounts
                    : wayName == "kept"    ? Way::kKept
                    : wayName == "replica" ? Way::kReplica
                                           : Way::kNone;
    if (clientFile.empty() || adminFile.empty() || way == Way::kNone || serverPid <= 0 ||
        copies < 1 || copies > 100000 || seconds < 24 || workers < 1 ||
        (way == Way::kReplica) != (!readHost.empty() && replicaPid > 0)) {
        std::fprintf(stderr,
                     "usage: kelvane_store_cadence --client FILE --admin FILE [--database NAME] "
                     "--server-pid PID --way rows|counts|kept|replica --copies N --seconds S "
                     "(24 or more) [--workers W] [--read-host HOST:PORT --replica-pid PID, for "
                     "the replica way alone]\n");
        return 2;
    }
    StoreSettings client = kelvane::store::LoadSettings(clientFile, nullptr).store;
    StoreSettings adminSettings = kelvane::store::LoadSettings(adminFile, nullptr).store;
    if (!database.empty()) client.database = adminSettings.database = database;
    if (way == Way::kReplica) {
        const auto colon = readHost.rfind(':');
        client.readHosts = {
            {readHost.substr(0, colon),
             colon == std::string::npos ? client.port : std::atoi(readHost.c_str() + colon + 1)}};
    }
    const bool keptCounts = way != Way::kRows;
    const int crashed = copies / 10;

    {
        RemoteStore admin;
        bool ready = admin.Connect(adminSettings) && admin.Execute("delete from yonghu") &&
                     admin.Execute("replace into gengxing (ID, Edition) values (3, '3.3')");
        for (int c = 0; ready && c < crashed; c += 500) {
            std::string values;
            for (int m = c; m < std::min(crashed, c + 500); ++m) {
                values += std::string(values.empty() ? "" : ", ") + "('" + MacOf(copies + m) +
                          "', 1" + (keptCounts ? ", utc_timestamp() - interval 1 hour" : "") + ")";
            }
            admin.BeginExchange();
            ready = admin.Execute(std::string("insert into yonghu (MAC, on1") +
                                  (keptCounts ? ", seen" : "") + ") values " + values);
        }
        if (!ready) {
            std::fprintf(stderr, "store_cadence: cannot prepare the store as administrator: %s\n",
                         admin.LastError().c_str());
            return 2;
        }
        // The rows of the last run (a way before this one) purged now, not
        // while this one's refreshes are measured.
        admin.BeginExchange();
        if (!admin.Execute("set global innodb_max_purge_lag_wait=0")) {
            std::fprintf(stderr, "store_cadence: the last run's rows may not be purged yet: %s\n",
                         admin.LastError().c_str());
        }
    }

    // What the server spends with nothing to do (its background threads),
    // taken off the load's figure: the least of five seconds, so that work
    // the preparation left it (the replica applying the last run's rows)
    // is not taken for idle and off the load's figure.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double idleMsPerS = 1e9;
    double replicaIdleMsPerS = replicaPid > 0 ? 1e9 : 0;
    for (int second = 0; second < 5; ++second) {
        const double idleFrom = ServerCpuMs(serverPid);
        const double replicaIdleFrom = replicaPid > 0 ? ServerCpuMs(replicaPid) : 0;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        idleMsPerS = std::min(idleMsPerS, ServerCpuMs(serverPid) - idleFrom);
        if (replicaPid > 0) {
            replicaIdleMsPerS =
                std::min(replicaIdleMsPerS, ServerCpuMs(replicaPid) - replicaIdleFrom);
        }
    }

    const std::string date = kelvane::store::TodayDateText();
    // Starts spread over the ramp (a copy's 12 s phase within it), so that a
    // few thousand copies do not all sign in within one period; then each
    // refreshes for about `seconds` more.
    const int rampS = ramp > 0 ? ramp : std::max(12, copies / 100);
    const int refreshes = (rampS + seconds) / static_cast<int>(kPeriod.count());
    std::vector<Copy> all(static_cast<std::size_t>(copies));
    std::mt19937 random(12);
    std::uniform_int_distribution<int> phaseMs(0, rampS * 1000 - 1);
    std::uniform_int_distribution<std::int64_t> markPhaseMs(
        0, std::chrono::milliseconds(kelvane::store::kSeenMarkPeriod).count() - 1);
    const Clock::time_point begin = Clock::now() + std::chrono::milliseconds(200);

    std::mutex mutex;
    std::condition_variable changed;
    std::priority_queue<Event, std::vector<Event>, std::greater<>> queue;
    for (std::size_t c = 0; c < all.size(); ++c) {
        all[c].mac = MacOf(static_cast<int>(c));
        all[c].startAt = begin + std::chrono::milliseconds(phaseMs(random));
        all[c].refreshesLeft = refreshes;
        all[c].markedBefore = std::chrono::milliseconds(markPhaseMs(random));
        queue.push({all[c].startAt, c, Duty::kStart});
    }
    int pending = copies;
    std::vector<Timing> gates;
    std::vector<Timing> refreshTimes;
    std::vector<Timing> exits;
    std::atomic<int> missed{0};

    const auto runDuty = [&](const Event& event, bool& marked) -> std::optional<Event> {
        Copy& copy = all[event.copy];
        QuietWindows windows;
        switch (event.duty) {
            case Duty::kStart: {
                if (way == Way::kRows) {
                    copy.passed = StartCountingRows(client, copy.mac, date);
                } else {
                    RemoteStore storeConnection;
                    kelvane::store::UserInfo userInfo;
                    copy.passed =
                        kelvane::store::RunVersionGate(storeConnection, client, copy.mac, date,
                                                       userInfo, windows) == GateOutcome::kPassed;
                }
                if (copy.passed) copy.onlineAt = Clock::now();
                kelvane::lineup::StoreLineupServer(client).SelectLineups();
                return Event{Clock::now(), event.copy, Duty::kRefresh};
            }
            case Duty::kRefresh: {
                const Clock::time_point refreshAt = Clock::now();
                std::optional<std::int32_t> count;
                if (way == Way::kRows) {
                    count = RefreshCountingRows(client);
                } else if (way == Way::kCounts) {
                    count = kelvane::store::UpdateOnlineCounter(client, copy.mac, windows);
                    marked = true;
                } else {  // kept, replica
                    const auto markedAt = copy.kept.markedAt;
                    count =
                        kelvane::store::UpdateOnlineCounter(copy.kept, client, copy.mac, windows);
                    marked = copy.kept.markedAt != markedAt;
                    if (marked && !markedAt && copy.refreshesLeft == refreshes) {
                        *copy.kept.markedAt -= copy.markedBefore;
                    }
                }
                if (count) {
                    copy.lastCount = count;
                    copy.lastCountAt = refreshAt;
                } else {
                    ++missed;
                }
                --copy.refreshesLeft;
                const auto next = copy.startAt + kPeriod * (refreshes - copy.refreshesLeft);
                return Event{next, event.copy,
                             copy.refreshesLeft > 0 ? Duty::kRefresh : Duty::kExit};
            }
            case Duty::kExit:
                copy.leftAt = Clock::now();
                if (way >= Way::kKept && copy.kept.primary.IsOpen()) {
                    copy.kept.primary.BeginExchange();
                    copy.kept.primary.Execute(statements::kMarkOffline, {copy.mac});
                    copy.kept.primary.Close();
                    copy.kept.replica.Close();
                } else {
                    kelvane::store::MarkOffline(client, copy.mac);
                }
                return std::nullopt;
            case Duty::kNone:
                break;
        }
        return std::nullopt;
    };

    // One thread hands each duty, when it is due, to the first free worker:
    // a worker that finishes wakes that thread alone, not every worker, so
    // that thousands of copies cost the machine their duties and little more.
    std::deque<Event> ready;
    std::condition_variable due;       // the dispatcher waits on it
    std::condition_variable readyOne;  // the workers wait on it
    std::thread dispatcher([&] {
        std::unique_lock lock(mutex);
        while (pending > 0) {
            if (queue.empty()) {
                due.wait(lock);
            } else if (Clock::now() < queue.top().at) {
                due.wait_until(lock, queue.top().at);
            } else {
                while (!queue.empty() && queue.top().at <= Clock::now()) {
                    ready.push_back(queue.top());
                    queue.pop();
                    readyOne.notify_one();
                }
            }
        }
        readyOne.notify_all();
    });
    std::vector<std::thread> pool;
    for (int w = 0; w < std::min(workers, copies); ++w) {
        pool.emplace_back([&] {
            std::unique_lock lock(mutex);
            for (;;) {
                readyOne.wait(lock, [&] { return pending == 0 || !ready.empty(); });
                if (ready.empty()) return;
                const Event event = ready.front();
                ready.pop_front();
                lock.unlock();
                Timing timing;
                timing.startedAt = Clock::now();
                timing.lateMs = Ms(timing.startedAt - event.at);
                const std::optional<Event> next = runDuty(event, timing.marked);
                timing.ms = Ms(Clock::now() - timing.startedAt);
                lock.lock();
                (event.duty == Duty::kStart     ? gates
                 : event.duty == Duty::kRefresh ? refreshTimes
                                                : exits)
                    .push_back(timing);
                if (next) {
                    queue.push(*next);
                } else {
                    --pending;
                }
                due.notify_one();
                if (gates.size() == all.size()) changed.notify_all();
            }
        });
    }

    // The server's CPU while every copy runs and none has left: from a
    // period after the last start (the ramp's end, or later when the starts
    // fell behind), when the refreshes the starts held up have run, to the
    // start of the last period; at least one period long.
    const Clock::time_point steadyTo = begin + kPeriod * refreshes;
    std::this_thread::sleep_until(begin + std::chrono::seconds(rampS));
    {
        std::unique_lock lock(mutex);
        changed.wait_until(lock, steadyTo, [&] { return gates.size() == all.size(); });
    }
    std::this_thread::sleep_until(std::min(Clock::now() + kPeriod, steadyTo - kPeriod));
    const Clock::time_point steadyFrom = std::min(Clock::now(), steadyTo);
    const double cpuFrom = ServerCpuMs(serverPid);
    const double replicaCpuFrom = replicaPid > 0 ? ServerCpuMs(replicaPid) : 0;
    std::this_thread::sleep_until(steadyTo);
    const double cpuTo = ServerCpuMs(serverPid);
    const double replicaCpuTo = replicaPid > 0 ? ServerCpuMs(replicaPid) : 0;
    for (std::thread& thread : pool) thread.join();
    dispatcher.join();

    // The refreshes while every copy runs, apart from those among the
    // starts and in the period after them: sign-ins by the thousand are the
    // start's cost, not the refresh's.
    std::vector<double> refreshMs;
    std::vector<double> lateMs;
    std::vector<double> startingRefreshMs;
    std::size_t steadyRefreshes = 0;
    std::size_t steadyMarks = 0;
    for (const Timing& t : refreshTimes) {
        if (t.startedAt >= steadyFrom && t.startedAt < steadyTo) {
            ++steadyRefreshes;
            steadyMarks += t.marked ? 1 : 0;
            refreshMs.push_back(t.ms);
            lateMs.push_back(t.lateMs);
        } else if (t.startedAt < steadyFrom) {
            startingRefreshMs.push_back(t.ms);
        }
    }
    std::vector<double> gateMs;
    for (const Timing& t : gates) gateMs.push_back(t.ms);
    double errorSum = 0;
    double errorMax = 0;
    int passed = 0;
    int counted = 0;
    for (const Copy& copy : all) {
        passed += copy.passed ? 1 : 0;
        if (!copy.lastCount) continue;
        // The truth at that refresh: the copies online then. One that came
        // or went while the refresh ran may be either side of it.
        int running = 0;
        for (const Copy& other : all) {
            if (other.onlineAt && *other.onlineAt <= copy.lastCountAt &&
                (!other.leftAt || *other.leftAt > copy.lastCountAt)) {
                ++running;
            }
        }
        const double error = std::abs(*copy.lastCount - running);
        errorSum += error;
        errorMax = std::max(errorMax, error);
        ++counted;
    }

    RemoteStore admin;
    if (!admin.Connect(adminSettings)) {
        std::fprintf(stderr, "store_cadence: no administrator connection after the load\n");
        return 2;
    }
    const std::int32_t rows = Count(admin, "select MAC from yonghu");
    const std::int32_t online = Count(admin, "select MAC from yonghu where on1=1");
    const std::int32_t copyRowsOnline =
        Count(admin, "select MAC from yonghu where on1=1 and MAC <= '" + MacOf(copies - 1) + "'");
    // A start that missed its deadline on a loaded machine may leave no row:
    // a figure of its own, not a wrong row. Wrong are a row per machine more
    // than one, a copy that left and is still online, or kept counts that
    // differ from the rows.
    const std::int32_t distinctRows = Count(admin, "select distinct MAC from yonghu");
    bool exact = rows == distinctRows && rows <= copies + crashed && copyRowsOnline == 0;
    if (keptCounts) {
        exact = exact &&
                Value(admin, "select concat(machines, '/', online) as v from yonghu_counts", "v") ==
                    std::to_string(rows) + "/" + std::to_string(online);
    }

    const std::string suffix = "_n" + std::to_string(copies);
    const auto figure = [&](const char* name, double value, const char* unit) {
        std::printf("figure store_cadence_%s_%s%s %.3f %s\n", wayName.c_str(), name, suffix.c_str(),
                    value, unit);
    };
    figure("refresh_p50_ms", Percentile(refreshMs, 0.50), "ms");
    figure("refresh_p99_ms", Percentile(refreshMs, 0.99), "ms");
    figure("refresh_late_p99_ms", Percentile(lateMs, 0.99), "ms");
    figure("refresh_among_starts_p99_ms", Percentile(startingRefreshMs, 0.99), "ms");
    figure("refreshes_missed", missed, "refreshes");
    const double steadyS = std::max(0.001, Ms(steadyTo - steadyFrom) / 1000);
    const double loadCpuMs = std::max(0.0, cpuTo - cpuFrom - idleMsPerS * steadyS);
    figure("server_cpu_ms_per_refresh",
           steadyRefreshes > 0 ? loadCpuMs / static_cast<double>(steadyRefreshes) : 0, "ms");
    figure("server_cpu_percent", (cpuTo - cpuFrom) / steadyS / 10, "%");
    figure("server_idle_cpu_ms_per_s", idleMsPerS, "ms");
    if (replicaPid > 0) {
        const double replicaLoadMs =
            std::max(0.0, replicaCpuTo - replicaCpuFrom - replicaIdleMsPerS * steadyS);
        figure("replica_cpu_ms_per_refresh",
               steadyRefreshes > 0 ? replicaLoadMs / static_cast<double>(steadyRefreshes) : 0,
               "ms");
    }
    figure("refreshes_per_s", static_cast<double>(steadyRefreshes) / steadyS, "1/s");
    figure("marks_per_refresh",
           steadyRefreshes > 0 ? static_cast<double>(steadyMarks) / steadyRefreshes : 0, "marks");
    figure("steady_s", steadyS, "s");
    figure("start_p50_ms", Percentile(gateMs, 0.50), "ms");
    figure("start_p99_ms", Percentile(gateMs, 0.99), "ms");
    figure("starts_failed", copies - passed, "copies");
    figure("count_error_mean", counted > 0 ? errorSum / counted : 0, "machines");
    figure("count_error_max", errorMax, "machines");
    figure("online_after_exit", online, "machines");
    figure("rows", rows, "machines");
    figure("rows_exact", exact ? 1 : 0, "flag");
    if (!exact) {
        std::fprintf(stderr,
                     "store_cadence: %d rows (%d distinct, at most %d expected), %d copies "
                     "still online, kept counts %s\n",
                     rows, distinctRows, copies + crashed, copyRowsOnline,
                     keptCounts ? "checked" : "not kept");
    }
    return exact ? 0 : 1;
}
