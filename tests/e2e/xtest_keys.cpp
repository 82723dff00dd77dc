#include "e2e/xtest_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kelvane::testing {

XTestKeys::XTestKeys(const std::string& displayName) {
    display_ = XOpenDisplay(displayName.c_str());
}

XTestKeys::~XTestKeys() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void XTestKeys::Send(const char* keysymName, bool down) {
    auto* display = static_cast<Display*>(display_);
    if (!display) return;
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysymName));
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
}

void XTestKeys::Click(int x, int y) {
    auto* display = static_cast<Display*>(display_);
    if (!display) return;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

}  // namespace kelvane::testing

// Qt's font and bus caches are still held at exit; leaks of ours are the
// module tests' business.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
