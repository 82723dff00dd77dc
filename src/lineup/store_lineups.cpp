#include "lineup/store_lineups.h"

#include "store/read_hosts.h"
#include "store/remote_store.h"
#include "store/statements.h"

namespace kelvane::lineup {

StoreLineupServer::StoreLineupServer(store::StoreSettings settings)
    : settings_(std::move(settings)) {}

store::ResultSet StoreLineupServer::SelectLineups() {
    store::RemoteStore connection;
    if (!store::ConnectForReading(connection, settings_)) return {};
    connection.Execute(store::statements::kSetNamesGbk);
    connection.Execute(store::statements::kSelectLineups);
    store::ResultSet result = connection.StoreResult();
    connection.Close();
    return result;
}

}  // namespace kelvane::lineup
