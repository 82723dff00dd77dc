// A clock whose time moves only when someone sleeps on it or a test
// advances it, so that pauses are checked without waiting.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace kelvane::platform::fake {

class FakeClock : public Clock {
  public:
    explicit FakeClock(std::int64_t startMs = 1000) : nowMs_(startMs) {}

    std::int64_t NowMs() override;
    // Advances virtual time by the duration and records it.
    void SleepMs(int durationMs) override;

    void AdvanceMs(std::int64_t durationMs);
    std::vector<int> Sleeps() const;

  private:
    mutable std::mutex mutex_;
    std::int64_t nowMs_;
    std::vector<int> sleeps_;
};

}  // namespace kelvane::platform::fake
