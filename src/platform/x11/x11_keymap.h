// Virtual keys of the engine and the hotkey table translated to X keysyms,
// and the scan codes a US keyboard gives for them (set 1, as the system's
// virtual-key mapping does).
#pragma once

#include <vector>

namespace kelvane::platform::x11 {

// The keysym for a key event record: the scan code tells the left and right
// modifiers apart, and the extended flag tells the navigation block from the
// numeric pad. 0 when the virtual key has no keysym.
unsigned long KeysymOfKeyEvent(int virtualKey, int scanCode, bool extended);

// Every keysym whose key counts as the virtual key being down (both shift
// keys for virtual key 16, for example).
std::vector<unsigned long> KeysymsOfVirtualKey(int virtualKey);

int ScanCodeOfVirtualKey(int virtualKey);

}  // namespace kelvane::platform::x11
