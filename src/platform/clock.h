// Monotonic milliseconds and sleeping, injectable so that tests of pauses
// need not wait.
#pragma once

#include <cstdint>

namespace kelvane::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowMs() = 0;
    virtual void SleepMs(int durationMs) = 0;
};

// The real clock: std::chrono::steady_clock and std::this_thread::sleep_for.
Clock& SystemClock();

}  // namespace kelvane::platform
