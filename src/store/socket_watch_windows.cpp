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

void SocketHold::Take(SocketHandle socket) {
    const std::lock_guard lock(mutex_);
    if (holding_ && taken_ == socket) return;
    Release();
    // A descriptor of our own for the same socket: the library's handle value
    // may go to another connection once the library has closed it, ours
    // cannot while we hold it, and the socket stays until both are closed.
    WSAPROTOCOL_INFOW info{};
    if (::WSADuplicateSocketW(static_cast<SOCKET>(socket), ::GetCurrentProcessId(), &info) != 0) {
        return;
    }
    const SOCKET copy = ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO,
                                     &info, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (copy == INVALID_SOCKET) return;
    holding_ = true;
    taken_ = socket;
    held_ = static_cast<SocketHandle>(copy);
}

void SocketHold::ShutDown() {
    const std::lock_guard lock(mutex_);
    if (holding_) ::shutdown(static_cast<SOCKET>(held_), SD_BOTH);
}

void SocketHold::Release() {
    if (holding_) ::closesocket(static_cast<SOCKET>(held_));
    holding_ = false;
}

}  // namespace kelvane::store
