// What the store client needs of the system's sockets beyond the client
// library: waiting for one with a time limit, and a hold on the library's
// socket through which another thread can shut it down when an exchange's
// deadline passes in a read the library does not let us wait for (inside
// TLS). One source file per system implements it.
#pragma once

#include <cstdint>
#include <mutex>

namespace kelvane::store {

using SocketHandle = std::uintptr_t;

// Waits until `socket` can be read (or written) or `timeoutMs` has passed;
// a negative time waits without limit. Positive: ready; 0: time is up;
// negative: an error.
int WaitForSocket(SocketHandle socket, bool forReading, int timeoutMs);

class SocketHold {
  public:
    SocketHold() = default;
    ~SocketHold();
    SocketHold(const SocketHold&) = delete;
    SocketHold& operator=(const SocketHold&) = delete;

    // Holds `socket` (the one held before is let go), so that ShutDown
    // reaches it even once the library has closed its own handle.
    void Take(SocketHandle socket);
    // Ends the held socket's traffic both ways: a read waiting on it returns
    // at once. Safe from any thread.
    void ShutDown();

  private:
    void Release();

    std::mutex mutex_;
    bool holding_ = false;
    SocketHandle taken_ = 0;  // the library's handle
    SocketHandle held_ = 0;   // ours
};

}  // namespace kelvane::store
