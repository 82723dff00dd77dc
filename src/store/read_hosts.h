// Reading from replicas: the counts and the line-ups come from the first of
// StoreSettings::readHosts that answers, in order, and from the primary
// (`host`) when none does. The attempts share one exchange's deadline: each
// replica has at most its part of what is left, with a part kept for the
// primary, so that a silent replica costs a share and never the whole.
#pragma once

#include <chrono>

#include "store/remote_store.h"
#include "store/store_settings.h"

namespace kelvane::store {

// Opens `connection` to the first replica that answers within its share of
// `deadlineMs`; false, with `connection` closed, when none does (or none is
// set).
bool ConnectToReplica(RemoteStore& connection, const StoreSettings& settings, int deadlineMs);

// The replicas, then the primary, all within settings.deadlineMs.
bool ConnectForReading(RemoteStore& connection, const StoreSettings& settings);

// What is left of `deadlineMs` since `start`, at least 1 ms.
int DeadlineLeftMs(RemoteStore::Clock::time_point start, int deadlineMs);

}  // namespace kelvane::store
