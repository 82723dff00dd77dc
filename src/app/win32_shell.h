// The one Win32 shell of the program, for the Windows files of this folder.
#pragma once

#include "platform/overlay_shell.h"

namespace kelvane::app {

// Opened on first use; null when the system refuses.
platform::OverlayShell* Win32Shell();

}  // namespace kelvane::app
