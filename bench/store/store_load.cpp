// Load on the store as many machines give it at once: each simulated machine
// runs, on connections of its own as the program does, the start-up duties
// with its own adapter address, ten online-counter refreshes and the offline
// mark. Prints "figure NAME VALUE UNIT" lines and checks that `yonghu` ends
// with exactly one row per address, every one offline.
//
//   kelvane_store_load --client client.ini --admin admin.ini --machines N [--shared-empty]
//
// Exit status: 0 when the rows came out exactly right, 1 when not, 2 on bad
// arguments or an unreachable store.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "store/machine_identity.h"
#include "store/remote_store.h"
#include "store/startup_duties.h"
#include "store/store_settings.h"

namespace {

using kelvane::store::DutyWindows;
using kelvane::store::GateOutcome;
using kelvane::store::RemoteStore;
using kelvane::store::StoreSettings;
using Clock = std::chrono::steady_clock;

class QuietWindows : public DutyWindows {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
    void OpenLink(const std::string&) override {}
    void EndProgram(int) override { ended = true; }
    void SetLabelText(const std::string&, const std::string&) override {}
    bool ended = false;
};

struct MachineTimes {
    double gateMs = 0;
    std::vector<double> refreshMs;
    double offlineMs = 0;
    bool passed = false;
};

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::string MacOf(int machine) {
    char text[32];
    std::snprintf(text, sizeof text, "02-00-00-00-%02X-%02X", (machine >> 8) & 0xFF,
                  machine & 0xFF);
    return text;
}

std::int32_t Count(RemoteStore& admin, const char* query) {
    // The administrator's connection outlives the load: each count is an
    // exchange of its own.
    admin.BeginExchange();
    admin.Execute(query);
    return admin.StoreResult().RowCount();
}

}  // namespace

int main(int argc, char** argv) {
    std::string clientFile;
    std::string adminFile;
    int machines = 0;
    bool sharedEmpty = false;
    constexpr int kRefreshes = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--client" && i + 1 < argc) {
            clientFile = argv[++i];
        } else if (arg == "--admin" && i + 1 < argc) {
            adminFile = argv[++i];
        } else if (arg == "--machines" && i + 1 < argc) {
            machines = std::atoi(argv[++i]);
        } else if (arg == "--shared-empty") {
            sharedEmpty = true;
        } else {
            std::fprintf(stderr, "store_load: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (clientFile.empty() || adminFile.empty() || machines < 1 || machines > 10000) {
        std::fprintf(stderr,
                     "usage: kelvane_store_load --client FILE --admin FILE --machines N "
                     "[--shared-empty]\n");
        return 2;
    }
    const StoreSettings client = kelvane::store::LoadSettings(clientFile, nullptr).store;
    const StoreSettings adminSettings = kelvane::store::LoadSettings(adminFile, nullptr).store;

    RemoteStore admin;
    if (!admin.Connect(adminSettings) || !admin.Execute("delete from yonghu") ||
        !admin.Execute("replace into gengxing (ID, Edition) values (3, '3.3')")) {
        std::fprintf(stderr, "store_load: cannot prepare the store as administrator\n");
        return 2;
    }

    const std::string date = kelvane::store::TodayDateText();
    std::vector<MachineTimes> times(static_cast<std::size_t>(machines));
    std::latch ready(machines + 1);
    std::vector<std::thread> threads;
    threads.reserve(times.size());
    for (int m = 0; m < machines; ++m) {
        threads.emplace_back([&, m] {
            MachineTimes& own = times[static_cast<std::size_t>(m)];
            const std::string mac = sharedEmpty ? std::string() : MacOf(m);
            QuietWindows windows;
            kelvane::store::UserInfo userInfo;
            RemoteStore storeConnection;
            ready.arrive_and_wait();

            auto start = Clock::now();
            own.passed = kelvane::store::RunVersionGate(storeConnection, client, mac, date,
                                                        userInfo, windows) == GateOutcome::kPassed;
            own.gateMs = MillisecondsSince(start);
            for (int r = 0; r < kRefreshes; ++r) {
                start = Clock::now();
                kelvane::store::UpdateOnlineCounter(client, userInfo.macText, windows);
                own.refreshMs.push_back(MillisecondsSince(start));
            }
            start = Clock::now();
            kelvane::store::MarkOffline(client, userInfo.macText);
            own.offlineMs = MillisecondsSince(start);
        });
    }
    const auto wallStart = Clock::now();
    ready.arrive_and_wait();
    for (std::thread& thread : threads) thread.join();
    const double wallMs = MillisecondsSince(wallStart);

    std::vector<double> gate;
    std::vector<double> refresh;
    std::vector<double> offline;
    int passed = 0;
    for (const MachineTimes& t : times) {
        gate.push_back(t.gateMs);
        offline.push_back(t.offlineMs);
        refresh.insert(refresh.end(), t.refreshMs.begin(), t.refreshMs.end());
        passed += t.passed ? 1 : 0;
    }

    const std::int32_t expectedRows = sharedEmpty ? 1 : machines;
    const std::int32_t rows = Count(admin, "select MAC from yonghu");
    const std::int32_t distinctRows = Count(admin, "select distinct MAC from yonghu");
    const std::int32_t online = Count(admin, "select MAC from yonghu where on1<>0");
    const bool exact =
        rows == expectedRows && distinctRows == rows && online == 0 && passed == machines;

    const std::string suffix = "_n" + std::to_string(machines) + (sharedEmpty ? "_shared" : "");
    const auto figure = [&](const char* name, double value, const char* unit) {
        std::printf("figure store_%s%s %.2f %s\n", name, suffix.c_str(), value, unit);
    };
    const double operations = static_cast<double>(machines) * (kRefreshes + 2);
    figure("throughput", operations / (wallMs / 1000.0), "duties/s");
    figure("wall_ms", wallMs, "ms");
    figure("gate_p50_ms", Percentile(gate, 0.50), "ms");
    figure("gate_p99_ms", Percentile(gate, 0.99), "ms");
    figure("refresh_p50_ms", Percentile(refresh, 0.50), "ms");
    figure("refresh_p99_ms", Percentile(refresh, 0.99), "ms");
    figure("offline_p50_ms", Percentile(offline, 0.50), "ms");
    figure("offline_p99_ms", Percentile(offline, 0.99), "ms");
    std::printf("figure store_gates_passed%s %d machines\n", suffix.c_str(), passed);
    std::printf("figure store_rows_exact%s %d flag\n", suffix.c_str(), exact ? 1 : 0);
    if (!exact) {
        std::fprintf(stderr,
                     "store_load: %d rows (%d distinct, %d online) where %d were expected; "
                     "%d of %d gates passed\n",
                     rows, distinctRows, online, expectedRows, passed, machines);
    }
    return exact ? 0 : 1;
}
