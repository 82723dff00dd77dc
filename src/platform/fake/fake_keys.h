// Scripted key state: a test holds keys down and lets them go.
#pragma once

#include <array>
#include <atomic>

#include "platform/keys.h"

namespace kelvane::platform::fake {

class FakeKeyState : public KeyState {
  public:
    bool IsKeyDown(int virtualKey) override {
        return virtualKey >= 0 && virtualKey < 256 && down_[virtualKey].load();
    }
    void Press(int virtualKey) { down_.at(virtualKey) = true; }
    void Release(int virtualKey) { down_.at(virtualKey) = false; }

  private:
    std::array<std::atomic<bool>, 256> down_{};
};

}  // namespace kelvane::platform::fake
