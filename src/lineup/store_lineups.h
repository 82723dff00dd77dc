// The shared line-ups of the remote store: one connection per load (to the
// first replica that answers, else to the primary), which asks for GBK, runs
// the line-up statement, keeps its result and closes.
#pragma once

#include "lineup/lineup.h"
#include "store/store_settings.h"

namespace kelvane::lineup {

class StoreLineupServer : public LineupServer {
  public:
    explicit StoreLineupServer(store::StoreSettings settings);
    // No result when the store cannot be reached or has no line-up table.
    store::ResultSet SelectLineups() override;

  private:
    store::StoreSettings settings_;
};

}  // namespace kelvane::lineup
