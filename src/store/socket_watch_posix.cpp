#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "store/socket_watch.h"

namespace kelvane::store {

int WaitForSocket(SocketHandle socket, bool forReading, int timeoutMs) {
    pollfd watched{static_cast<int>(socket), static_cast<short>(forReading ? POLLIN : POLLOUT), 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) errno = ETIMEDOUT;
    return ready;
}

SocketHold::~SocketHold() {
    const std::lock_guard lock(mutex_);
    Release();
}

void SocketHold::Take(SocketHandle socket) {
    const std::lock_guard lock(mutex_);
    if (holding_ && taken_ == socket) return;
    Release();
    // A copy of our own: its number cannot go to another file while we hold
    // it, whatever the library closes meanwhile.
    const int copy = ::fcntl(static_cast<int>(socket), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    holding_ = true;
    taken_ = socket;
    held_ = static_cast<SocketHandle>(copy);
}

void SocketHold::ShutDown() {
    const std::lock_guard lock(mutex_);
    if (holding_) ::shutdown(static_cast<int>(held_), SHUT_RDWR);
}

void SocketHold::Release() {
    if (holding_) ::close(static_cast<int>(held_));
    holding_ = false;
}

}  // namespace kelvane::store
