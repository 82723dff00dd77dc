#include "platform/fake/fake_clock.h"

namespace kelvane::platform::fake {

std::int64_t FakeClock::NowMs() {
    std::lock_guard lock(mutex_);
    return nowMs_;
}

void FakeClock::SleepMs(int durationMs) {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(durationMs);
    if (durationMs > 0) nowMs_ += durationMs;
}

void FakeClock::AdvanceMs(std::int64_t durationMs) {
    std::lock_guard lock(mutex_);
    nowMs_ += durationMs;
}

std::vector<int> FakeClock::Sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

}  // namespace kelvane::platform::fake
