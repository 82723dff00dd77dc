// A message service that remembers each box instead of showing it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace kelvane::platform::fake {

struct ShownMessage {
    std::string caption;
    std::string text;
};

class RecordingMessages : public MessageService {
  public:
    void ShowInformation(const std::string& caption, const std::string& text) override {
        std::lock_guard lock(mutex_);
        shown_.push_back({caption, text});
    }
    std::vector<ShownMessage> Shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<ShownMessage> shown_;
};

}  // namespace kelvane::platform::fake
