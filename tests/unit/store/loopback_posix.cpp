#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "unit/store/loopback.h"

namespace kelvane::store::testing {

Loopback Connect() {
    Loopback pair;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener >= 0 && client >= 0 &&
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(listener, 1) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        ::connect(client, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        const int server = ::accept(listener, nullptr, nullptr);
        if (server >= 0) {
            pair = {static_cast<SocketHandle>(client), static_cast<SocketHandle>(server), true};
        }
    }
    if (listener >= 0) ::close(listener);
    if (!pair.ok && client >= 0) ::close(client);
    return pair;
}

void CloseSocket(SocketHandle socket) {
    ::close(static_cast<int>(socket));
}

bool SendByte(SocketHandle socket, char byte) {
    return ::send(static_cast<int>(socket), &byte, 1, MSG_NOSIGNAL) == 1;
}

Arrival Receive(SocketHandle socket, int timeoutMs, char& byte) {
    pollfd readable{static_cast<int>(socket), POLLIN, 0};
    if (::poll(&readable, 1, timeoutMs) <= 0) return Arrival::kNothing;
    return ::recv(static_cast<int>(socket), &byte, 1, 0) == 1 ? Arrival::kByte : Arrival::kEnd;
}

}  // namespace kelvane::store::testing
