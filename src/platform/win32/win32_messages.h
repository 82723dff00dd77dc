// Message boxes of the Win32 API.
#pragma once

#include <string>
#include <string_view>

#include "platform/messages.h"

namespace kelvane::platform::win32 {

// GBK to UTF-16 through code page 936, whatever the system's ANSI code
// page; a byte sequence GBK does not know becomes the default character.
std::wstring WideFromGbk(std::string_view gbk);

// MessageBoxW with an OK button and the information icon, task-modal: while
// it is open, the calling thread's other top-level windows take no input.
class Win32Messages : public MessageService {
  public:
    void ShowInformation(const std::string& caption, const std::string& text) override;
};

}  // namespace kelvane::platform::win32
