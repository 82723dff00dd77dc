// Input that is recorded instead of delivered: each record with the virtual
// time at which it was sent. Scan codes come from a fixed table of the
// common keys (set 1 codes of a US keyboard).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"

namespace kelvane::platform::fake {

struct SentInput {
    InputRecord record;
    std::int64_t atMs = 0;
};

class FakeInput : public InputSink {
  public:
    explicit FakeInput(Clock& clock) : clock_(clock) {}

    void Send(const InputRecord& record) override;
    std::uint32_t TickCountMs() override;
    int ScanCodeOf(int virtualKey) override;

    std::vector<SentInput> Sent() const;
    void Clear();

  private:
    Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<SentInput> sent_;
};

}  // namespace kelvane::platform::fake
