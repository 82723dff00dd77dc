// winsock2.h before anything that would bring in the older winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "unit/store/loopback.h"

namespace kelvane::store::testing {

Loopback Connect() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    Loopback pair;
    if (!started) return pair;
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    const SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener != INVALID_SOCKET && client != INVALID_SOCKET &&
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(listener, 1) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        ::connect(client, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        const SOCKET server = ::accept(listener, nullptr, nullptr);
        if (server != INVALID_SOCKET) {
            pair = {static_cast<SocketHandle>(client), static_cast<SocketHandle>(server), true};
        }
    }
    if (listener != INVALID_SOCKET) ::closesocket(listener);
    if (!pair.ok && client != INVALID_SOCKET) ::closesocket(client);
    return pair;
}

void CloseSocket(SocketHandle socket) {
    ::closesocket(static_cast<SOCKET>(socket));
}

bool SendByte(SocketHandle socket, char byte) {
    return ::send(static_cast<SOCKET>(socket), &byte, 1, 0) == 1;
}

Arrival Receive(SocketHandle socket, int timeoutMs, char& byte) {
    WSAPOLLFD readable{};
    readable.fd = static_cast<SOCKET>(socket);
    readable.events = POLLRDNORM;
    if (::WSAPoll(&readable, 1, timeoutMs) <= 0) return Arrival::kNothing;
    return ::recv(static_cast<SOCKET>(socket), &byte, 1, 0) == 1 ? Arrival::kByte : Arrival::kEnd;
}

}  // namespace kelvane::store::testing
