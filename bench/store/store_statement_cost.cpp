// What one statement of a refresh costs the server, at the pace of many
// copies: K kept connections (the client account, TLS as its settings say)
// take turns, one statement every --pause-us (2400 µs: 5000 copies every
// 12 s), and the server's CPU over them is divided by their number, its idle
// CPU taken off. Kinds:
//
//   count_cached     the online count prepared (the query cache's hint: from
//                    the cache when the server has it on demand)
//   count_uncached   the same row without the hint
//   count_no_pause   the same without the pause: the statement's own work,
//                    without the server waking up for it
//   count_text       the cached count sent as text, not prepared (as a copy
//                    reads it)
//   count_text_uncached  the same row as text without the hint
//   mark_writes      the seen mark, each writing its row
//
// Each round runs every kind in turn; a kind's figure is the median of its
// rounds (the machine is shared, and one round may meet a neighbour's burst).
// Prints "figure store_statement_KIND_server_cpu_ms VALUE ms".
//
//   kelvane_store_statement_cost --client FILE --admin FILE --database NAME
//                                --server-pid PID [--connections K]
//                                [--statements N] [--pause-us P] [--rounds R]
//                                [--kinds KIND,KIND...]
//
// Exit status: 0, or 2 on bad arguments or an unreachable store.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "server_cpu.h"
#include "store/remote_store.h"
#include "store/statements.h"
#include "store/store_settings.h"

namespace {

namespace statements = kelvane::store::statements;
using kelvane::bench::ServerCpuMs;
using kelvane::store::RemoteStore;
using kelvane::store::StoreSettings;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kUncachedCount = "select online from yonghu_counts where id=1";

std::string MacOf(int connection) {
    return "probe-" + std::to_string(connection);
}

enum class Form { kPrepared, kText };

struct Kind {
    const char* name;
    std::string_view statement;
    bool withMac;
    bool pause;
    Form form = Form::kPrepared;
};

}  // namespace

int main(int argc, char** argv) {
    std::string clientFile;
    std::string adminFile;
    std::string database;
    int serverPid = 0;
    int connections = 500;
    int count = 3000;
    int pauseUs = 2400;
    int rounds = 1;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const char* value = argv[i + 1];
        if (arg == "--client") {
            clientFile = value;
        } else if (arg == "--admin") {
            adminFile = value;
        } else if (arg == "--database") {
            database = value;
        } else if (arg == "--server-pid") {
            serverPid = std::atoi(value);
        } else if (arg == "--connections") {
            connections = std::atoi(value);
        } else if (arg == "--statements") {
            count = std::atoi(value);
        } else if (arg == "--pause-us") {
            pauseUs = std::atoi(value);
        } else if (arg == "--rounds") {
            rounds = std::atoi(value);
        } else if (arg == "--kinds") {
            only = std::string(",").append(value).append(",");
        } else {
            std::fprintf(stderr, "store_statement_cost: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (clientFile.empty() || adminFile.empty() || serverPid <= 0 || connections < 1 ||
        connections > 10000 || count < 1 || pauseUs < 0 || rounds < 1) {
        std::fprintf(stderr,
                     "usage: kelvane_store_statement_cost --client FILE --admin FILE "
                     "[--database NAME] --server-pid PID [--connections K] [--statements N] "
                     "[--pause-us P] [--rounds R] [--kinds KIND,KIND...]\n");
        return 2;
    }
    StoreSettings client = kelvane::store::LoadSettings(clientFile, nullptr).store;
    StoreSettings adminSettings = kelvane::store::LoadSettings(adminFile, nullptr).store;
    if (!database.empty()) client.database = adminSettings.database = database;

    {
        RemoteStore admin;
        bool ready = admin.Connect(adminSettings) &&
                     admin.Execute("delete from yonghu where MAC like 'probe-%'");
        for (int c = 0; ready && c < connections; ++c) {
            admin.BeginExchange();
            ready = admin.Execute("insert into yonghu (MAC, on1) values (?, 1)", {MacOf(c)});
        }
        if (!ready) {
            std::fprintf(stderr, "store_statement_cost: cannot prepare the store: %s\n",
                         admin.LastError().c_str());
            return 2;
        }
    }
    std::vector<RemoteStore> kept(static_cast<std::size_t>(connections));
    for (RemoteStore& connection : kept) {
        if (!connection.Connect(client)) {
            std::fprintf(stderr, "store_statement_cost: cannot connect: %s\n",
                         connection.LastError().c_str());
            return 2;
        }
    }

    const Kind kinds[] = {
        {"count_cached", statements::kSelectOnlineCount, false, true},
        {"count_uncached", kUncachedCount, false, true},
        {"count_no_pause", kUncachedCount, false, false},
        {"count_text", statements::kSelectOnlineCount, false, true, Form::kText},
        {"count_text_uncached", kUncachedCount, false, true, Form::kText},
        {"mark_writes", statements::kMarkSeen, true, true},
    };
    const auto wanted = [&](const Kind& kind) {
        const std::string name = std::string(",").append(kind.name).append(",");
        return only.empty() || only.find(name) != std::string::npos;
    };
    // The server's CPU per statement of `kind`, its idle CPU taken off.
    const auto measure = [&](const Kind& kind) {
        const auto run = [&](int c) {
            RemoteStore& connection = kept[static_cast<std::size_t>(c)];
            connection.BeginExchange();
            const std::string mac = MacOf(c);
            const bool done = kind.form == Form::kText ? connection.Execute(kind.statement)
                              : kind.withMac           ? connection.Execute(kind.statement, {mac})
                                                       : connection.Execute(kind.statement, {});
            connection.StoreResult();
            return done;
        };
        // Each connection prepares the statement, and the cache holds it.
        for (int c = 0; c < connections; ++c) run(c);
        // A mark writes its row only in another second than the last.
        if (kind.withMac) std::this_thread::sleep_for(std::chrono::milliseconds(1100));

        const double idleFrom = ServerCpuMs(serverPid);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double idleMsPerS = (ServerCpuMs(serverPid) - idleFrom) / 2;

        const Clock::time_point start = Clock::now();
        const double cpuFrom = ServerCpuMs(serverPid);
        int failed = 0;
        Clock::time_point next = start;
        for (int s = 0; s < count; ++s) {
            if (kind.pause) {
                next += std::chrono::microseconds(pauseUs);
                std::this_thread::sleep_until(next);
            }
            if (!run(s % connections)) ++failed;
        }
        const double cpuMs = ServerCpuMs(serverPid) - cpuFrom;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (failed > 0) {
            std::fprintf(stderr, "store_statement_cost: %d of %s failed\n", failed, kind.name);
        }
        return std::max(0.0, cpuMs - idleMsPerS * seconds) / count;
    };
    std::vector<std::vector<double>> figures(std::size(kinds));
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            if (wanted(kinds[k])) figures[k].push_back(measure(kinds[k]));
        }
    }
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        std::vector<double>& values = figures[k];
        if (values.empty()) continue;
        std::sort(values.begin(), values.end());
        std::printf("figure store_statement_%s_server_cpu_ms %.4f ms\n", kinds[k].name,
                    values[values.size() / 2]);
    }
    return 0;
}
