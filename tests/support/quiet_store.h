// A store that does not answer as a store should: a TCP listener on
// 127.0.0.1 that accepts every connection and then says nothing (silent) or
// sends the start of a greeting one byte at a time, each byte well within
// any per-read time-out (drip). Connections end when it is destroyed, or
// after `giveUpAfter`, so that a client without a deadline of its own ends a
// failing test instead of hanging it.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace kelvane::testing {

class QuietStore {
  public:
    enum class Manner { kSilent, kDrip };

    explicit QuietStore(Manner manner,
                        std::chrono::milliseconds dripInterval = std::chrono::milliseconds(200),
                        std::chrono::milliseconds giveUpAfter = std::chrono::seconds(30));
    ~QuietStore();
    QuietStore(const QuietStore&) = delete;
    QuietStore& operator=(const QuietStore&) = delete;

    // The port it listens on; 0 when it could not listen.
    int port() const { return port_; }

  private:
    void Serve();

    Manner manner_;
    std::chrono::milliseconds dripInterval_;
    std::chrono::milliseconds giveUpAfter_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

}  // namespace kelvane::testing
