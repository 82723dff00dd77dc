#include "platform/x11/x11_window_state.h"

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/x11_display.h"

namespace kelvane::platform::x11 {
namespace {

constexpr long kIconicState = 3;  // WM_STATE value of an iconified window

}  // namespace

bool ReadCardinal(Display* display, unsigned long window, unsigned long property,
                  unsigned long type, long& value) {
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType,
                                          &actualFormat, &items, &remaining, &data);
    const bool found = status == Success && data != nullptr && items >= 1 && actualFormat == 32;
    if (found) value = *reinterpret_cast<long*>(data);
    if (data != nullptr) XFree(data);
    return found;
}

bool ParentOf(Display* display, unsigned long window, unsigned long& parent) {
    ::Window root = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    parent = 0;
    const Status status = XQueryTree(display, window, &root, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    return status != 0;
}

bool SearchMinimized(X11Display& owner, unsigned long topLevel, unsigned long wmState,
                     const SelectEvents& select, bool& minimized) {
    minimized = false;
    if (topLevel == 0 || topLevel == owner.root()) return true;
    X11ErrorTrap trap(owner);
    Display* display = owner.get();
    if (select) select(topLevel, StructureNotifyMask);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, topLevel, &attributes) == 0 || trap.Failed()) return false;
    if (attributes.map_state != IsViewable) {
        minimized = true;
        return true;
    }
    // A window manager keeps WM_STATE on the client window inside its frame,
    // and may leave the frame mapped for a while after iconifying it. The
    // search stays shallow: frames hold their client one or two levels down.
    std::vector<::Window> level{topLevel};
    for (int depth = 0; depth < 3 && !level.empty() && level.size() <= 64; ++depth) {
        std::vector<::Window> next;
        for (::Window candidate : level) {
            // A child added, gone or moved, or WM_STATE set, may change the answer.
            if (select) {
                select(candidate,
                       StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
            }
            long state = 0;
            if (ReadCardinal(display, candidate, wmState, wmState, state)) {
                minimized = state == kIconicState;
                return !trap.Failed();
            }
            ::Window root = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, candidate, &root, &parent, &children, &count) != 0 &&
                children != nullptr) {
                next.insert(next.end(), children, children + count);
            }
            if (children != nullptr) XFree(children);
        }
        level = std::move(next);
    }
    return !trap.Failed();
}

}  // namespace kelvane::platform::x11
