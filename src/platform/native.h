// The platform of the machine the program runs on, in one object: X11 on
// Linux (the display named by $DISPLAY), Win32 on Windows. The build picks
// the backend; the code that opens it does not know which one it has.
#pragma once

#include <memory>
#include <string>

#include "platform/services.h"

namespace kelvane::platform {

class NativePlatform {
  public:
    virtual ~NativePlatform() = default;
    // False when the window system cannot be reached; services() then still
    // hands out a clock and messages, but no screen, input or keys.
    virtual bool Connected() const = 0;
    virtual Services services() = 0;
};

std::unique_ptr<NativePlatform> OpenNativePlatform();

// Why OpenNativePlatform() may not connect, for an error message.
std::string NativePlatformHint();

}  // namespace kelvane::platform
