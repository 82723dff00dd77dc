#include "store/read_hosts.h"

#include <algorithm>

namespace kelvane::store {

int DeadlineLeftMs(RemoteStore::Clock::time_point start, int deadlineMs) {
    const auto spent =
        std::chrono::ceil<std::chrono::milliseconds>(RemoteStore::Clock::now() - start).count();
    return static_cast<int>(std::max<std::int64_t>(1, deadlineMs - spent));
}

bool ConnectToReplica(RemoteStore& connection, const StoreSettings& settings, int deadlineMs) {
    const auto start = RemoteStore::Clock::now();
    const auto count = static_cast<int>(settings.readHosts.size());
    for (int i = 0; i < count; ++i) {
        StoreSettings replica = settings;
        replica.host = settings.readHosts[static_cast<std::size_t>(i)].host;
        replica.port = settings.readHosts[static_cast<std::size_t>(i)].port;
        // This one, those after it and the primary share what is left.
        replica.deadlineMs = std::max(1, DeadlineLeftMs(start, deadlineMs) / (count - i + 1));
        if (connection.Connect(replica)) return true;
    }
    connection.Close();
    return false;
}

bool ConnectForReading(RemoteStore& connection, const StoreSettings& settings) {
    const auto start = RemoteStore::Clock::now();
    if (ConnectToReplica(connection, settings, settings.deadlineMs)) return true;
    StoreSettings primary = settings;
    primary.deadlineMs = DeadlineLeftMs(start, settings.deadlineMs);
    return connection.Connect(primary);
}

}  // namespace kelvane::store
