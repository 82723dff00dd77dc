// A poll timer that the test ticks by hand, for driving the hotkey table
// over a real key state one poll at a time.
#pragma once

#include <functional>
#include <utility>

#include "hotkeys/hotkey_table.h"

namespace kelvane::testing {

class ManualTimer : public hotkeys::PollTimer {
  public:
    void Start(int periodMs, std::function<void()> tick) override {
        this->periodMs = periodMs;
        this->tick = std::move(tick);
    }
    int periodMs = 0;
    std::function<void()> tick;
};

}  // namespace kelvane::testing
