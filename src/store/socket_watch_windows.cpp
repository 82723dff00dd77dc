// winsock2.h before anything that would bring in the older winsock.h.
#include <winsock2.h>

#include "store/socket_watch.h"

namespace kelvane::store {

int WaitForSocket(SocketHandle socket, bool forReading, int timeoutMs) {
    WSAPOLLFD watched{};
    watched.fd = static_cast<SOCKET>(socket);
    watched.events = forReading ? POLLRDNORM : POLLWRNORM;
    return ::WSAPoll(&watched, 1, timeoutMs);
}

SocketHold::~SocketHold() {
    const std::lock_guard lock(mutex_);
    Release();
}

// Windows has no copy of a socket within one process; the library's handle is
// held as it is, and shut down, never closed, from here.
void SocketHold::Take(SocketHandle socket) {
    const std::lock_guard lock(mutex_);
    holding_ = true;
    taken_ = socket;
    held_ = socket;
}

void SocketHold::ShutDown() {
    const std::lock_guard lock(mutex_);
    if (holding_) ::shutdown(static_cast<SOCKET>(held_), SD_BOTH);
}

void SocketHold::Release() {
    holding_ = false;
}

}  // namespace kelvane::store
