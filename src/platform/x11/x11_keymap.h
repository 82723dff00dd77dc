// Virtual keys of the engine and the hotkey table translated to X keysyms,
// and the scan codes a US keyboard gives for them (set 1, as the system's
// virtual-key mapping does).
#pragma once

#include <array>
#include <vector>

#include "platform/keys.h"

struct _XDisplay;  // Xlib's Display

namespace kelvane::platform::x11 {

// The keysym for a key event record: the scan code tells the left and right
// modifiers apart, and the extended flag tells the navigation block from the
// numeric pad. 0 when the virtual key has no keysym.
unsigned long KeysymOfKeyEvent(int virtualKey, int scanCode, bool extended);

// Every keysym whose key counts as the virtual key being down (both shift
// keys for virtual key 16, for example).
std::vector<unsigned long> KeysymsOfVirtualKey(int virtualKey);

int ScanCodeOfVirtualKey(int virtualKey);

// The 256 key bits of a keyboard, as XQueryKeymap gives them: bit k of the
// map is keycode k.
using KeycodeMap = std::array<char, 32>;

// The keycodes of each virtual key on one display's keyboard, to tell which
// virtual keys a key map and a pointer button mask hold down. Virtual keys
// 1, 2 and 4 are the left, right and middle buttons.
class VirtualKeyCodes {
  public:
    explicit VirtualKeyCodes(_XDisplay* display);

    // Whether `wanted` holds a key of the keyboard (not a mouse button).
    bool AnyKeyboardKey(const KeySet& wanted) const { return (wanted & keyboardKeys_).any(); }
    // The keys of `wanted` down in `keymap` and `buttons` (a button mask as
    // XQueryPointer gives it).
    KeySet Down(const KeySet& wanted, const KeycodeMap& keymap, unsigned int buttons) const;

  private:
    std::array<std::vector<unsigned char>, 256> keycodes_;
    KeySet keyboardKeys_;  // the keys with a keycode on this keyboard
};

}  // namespace kelvane::platform::x11
