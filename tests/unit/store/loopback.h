// A TCP connection on loopback, both of its ends in this process, in the
// system's own sockets: what the socket hold of the store client is tested
// on.
#pragma once

#include "store/socket_watch.h"

namespace kelvane::store::testing {

struct Loopback {
    SocketHandle client = 0;  // the end the client library would have
    SocketHandle server = 0;  // the server's end
    bool ok = false;
};

Loopback Connect();
void CloseSocket(SocketHandle socket);
bool SendByte(SocketHandle socket, char byte);
// What `socket` reads within `timeoutMs`: a byte, the end of the connection
// (or an error), or nothing yet.
enum class Arrival { kNothing = 0, kByte, kEnd };
Arrival Receive(SocketHandle socket, int timeoutMs, char& byte);

}  // namespace kelvane::store::testing
