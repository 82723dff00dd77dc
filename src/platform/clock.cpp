#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace kelvane::platform {
namespace {

class SteadyClock : public Clock {
public:
    std::int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int durationMs) override {
        if (durationMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
    }
};

}  // namespace

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace kelvane::platform
