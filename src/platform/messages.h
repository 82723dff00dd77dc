// Task-modal message boxes with an OK button.
#pragma once

#include <string>

namespace kelvane::platform {

class MessageService {
public:
    virtual ~MessageService() = default;
    // Caption and text are GBK. Returns when the user has closed the box.
    virtual void ShowInformation(const std::string& caption, const std::string& text) = 0;
};

}  // namespace kelvane::platform
