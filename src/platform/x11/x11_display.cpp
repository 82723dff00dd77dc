#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <mutex>

namespace kelvane::platform::x11 {
namespace {

thread_local X11ErrorTrap* currentTrap = nullptr;

// Errors inside a trap are counted there; any other error is reported on
// stderr and ignored, never fatal.
int OnXError(Display* display, XErrorEvent* event) {
    if (currentTrap != nullptr) {
        currentTrap->Count(event->serial);
        return 0;
    }
    char description[256] = {};
    XGetErrorText(display, event->error_code, description, sizeof description);
    std::fprintf(stderr, "X error ignored: %s (request %d)\n", description, event->request_code);
    return 0;
}

}  // namespace

std::unique_ptr<X11Display> X11Display::Open(const char* name) {
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, [] {
        XInitThreads();
        XSetErrorHandler(OnXError);
    });
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return nullptr;
    const int screen = DefaultScreen(display);
    return std::unique_ptr<X11Display>(
        new X11Display(display, RootWindow(display, screen), screen));
}

X11Display::~X11Display() {
    XCloseDisplay(display_);
}

X11ErrorTrap::X11ErrorTrap(X11Display& display)
    : display_(display),
      lock_(display.mutex()),
      outer_(currentTrap),
      firstSerial_(NextRequest(display.get())) {
    currentTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    currentTrap = outer_;
}

bool X11ErrorTrap::SyncFailed() {
    XSync(display_.get(), False);
    return Failed();
}

}  // namespace kelvane::platform::x11
