#include "platform/x11/x11_window_watch.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window_state.h"

namespace kelvane::platform::x11 {

X11WindowWatch::X11WindowWatch(X11Display& display) : display_(display) {
    std::lock_guard lock(display_.mutex());
    wmState_ = XInternAtom(display_.get(), "WM_STATE", False);
}

X11WindowWatch::~X11WindowWatch() {
    // The connection may outlive the watch: its events would pile up unread.
    X11ErrorTrap trap(display_);
    DeselectAll();
    trap.SyncFailed();
    while (XEventsQueued(display_.get(), QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_.get(), &event);
    }
}

bool X11WindowWatch::Facts(unsigned long window, WindowFacts& facts) {
    std::lock_guard lock(display_.mutex());
    CatchUp();
    if (window != watched_) {
        {
            // Errors of windows gone meanwhile arrive in the next trap, which
            // does not count them.
            X11ErrorTrap trap(display_);
            DeselectAll();
        }
        watched_ = window;
        known_ = false;
    }
    bool exists = known_;
    if (!known_) known_ = Learn(window, exists);
    if (exists) facts = facts_;
    return exists;
}

bool X11WindowWatch::KnownMinimized(unsigned long topLevel, bool& minimized) {
    std::lock_guard lock(display_.mutex());
    CatchUp();
    // The top level of the watched window is asked for right after the
    // window itself: learn again rather than ask the server twice.
    WindowFacts facts;
    if (!known_ && watched_ != 0) Facts(watched_, facts);
    if (!known_ || facts_.topLevel != topLevel) return false;
    minimized = facts_.topLevelMinimized;
    return true;
}

std::uint64_t X11WindowWatch::ChangesHeard() {
    std::lock_guard lock(display_.mutex());
    CatchUp();
    return changes_;
}

void X11WindowWatch::CatchUp() {
    Display* display = display_.get();
    // Reads what the socket holds without waiting and without a request.
    if (XEventsQueued(display, QueuedAfterReading) == 0) return;
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        Handle(event);
    }
}

void X11WindowWatch::Handle(const XEvent& event) {
    if (event.type == PropertyNotify && event.xproperty.atom != wmState_) return;
    const auto selected = std::find_if(selected_.begin(), selected_.end(), [&](const auto& entry) {
        return entry.first == event.xany.window;
    });
    if (selected == selected_.end()) return;
    // A window's selection ends with it.
    if (event.type == DestroyNotify && event.xdestroywindow.window == event.xany.window) {
        selected_.erase(selected);
    }
    Forget();
}

void X11WindowWatch::Forget() {
    // Counted also when nothing was kept: a copy placed by answers asked
    // just before may be of the wrong place.
    ++changes_;
    known_ = false;
}

void X11WindowWatch::Select(unsigned long window, long mask) {
    auto selected = std::find_if(selected_.begin(), selected_.end(),
                                 [&](const auto& entry) { return entry.first == window; });
    if (selected == selected_.end()) {
        selected_.emplace_back(window, 0);
        selected = selected_.end() - 1;
    }
    if ((selected->second | mask) == selected->second) return;
    selected->second |= mask;
    XSelectInput(display_.get(), window, selected->second);
}

void X11WindowWatch::DeselectAll() {
    for (const auto& [window, mask] : selected_) XSelectInput(display_.get(), window, NoEventMask);
    selected_.clear();
}

bool X11WindowWatch::Learn(unsigned long window, bool& exists) {
    Display* display = display_.get();
    const ::Window root = display_.root();
    bool clean = true;
    {
        // Selected before it is asked: a change after the answer is heard.
        X11ErrorTrap trap(display_);
        Select(window, StructureNotifyMask);
        XWindowAttributes attributes;
        exists = XGetWindowAttributes(display, window, &attributes) != 0 && !trap.Failed();
        if (!exists) return false;
        facts_.clientSize = {attributes.width, attributes.height};
    }
    {
        // On X11 every window descends from the root; the top level is the
        // root's child on the way up (the window manager's frame, if any).
        // Each ancestor moves the window when it moves.
        X11ErrorTrap trap(display_);
        ::Window current = window;
        while (current != root) {
            ::Window parent = 0;
            if (!ParentOf(display, current, parent) || trap.Failed()) {
                clean = false;
                break;
            }
            if (parent == 0 || parent == root) break;
            Select(parent, StructureNotifyMask);
            current = parent;
        }
        facts_.topLevel = current;
    }
    {
        X11ErrorTrap trap(display_);
        int x = 0;
        int y = 0;
        ::Window child = 0;
        if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) || trap.Failed()) {
            clean = false;
            x = 0;
            y = 0;
        }
        facts_.clientOrigin = {x, y};
    }
    const auto select = [this](::Window searched, long mask) { Select(searched, mask); };
    if (!SearchMinimized(display_, facts_.topLevel, wmState_, select, facts_.topLevelMinimized)) {
        clean = false;
    }
    return clean;
}

}  // namespace kelvane::platform::x11
