// Window state read from the X server, shared by the screen's live queries
// and the window watch, which also asks for the events that would change it.
// Windows and atoms are Xlib's (unsigned long).
#pragma once

#include <functional>

struct _XDisplay;  // Xlib's Display

namespace kelvane::platform::x11 {

class X11Display;

// Asks for `mask` events of a window before it is read; empty: nothing asked.
using SelectEvents = std::function<void(unsigned long window, long mask)>;

// Reads the first 32-bit item of a window property; false when absent.
bool ReadCardinal(_XDisplay* display, unsigned long window, unsigned long property,
                  unsigned long type, long& value);

// The parent of `window` (0 for the root); false when the server cannot say.
bool ParentOf(_XDisplay* display, unsigned long window, unsigned long& parent);

// Whether the top-level window `topLevel` is iconic or hidden: unmapped, or
// its client (the first window at most three levels down that carries
// WM_STATE) iconified. False when it cannot be read; the result is then
// false as well.
bool SearchMinimized(X11Display& display, unsigned long topLevel, unsigned long wmState,
                     const SelectEvents& select, bool& minimized);

}  // namespace kelvane::platform::x11
