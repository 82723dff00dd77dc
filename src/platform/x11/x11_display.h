// One connection to an X server, shared by the backend's services. Opening
// installs a process-wide X error handler, so that a request on a window that
// has just gone away is an error the caller sees rather than the end of the
// program.
#pragma once

#include <memory>
#include <mutex>

struct _XDisplay;  // Xlib's Display

namespace kelvane::platform::x11 {

class X11Display {
  public:
    // Opens `name`, or $DISPLAY when null; null when no server answers.
    static std::unique_ptr<X11Display> Open(const char* name = nullptr);
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    _XDisplay* get() const { return display_; }
    unsigned long root() const { return root_; }
    int screenNumber() const { return screen_; }
    // Requests that must not interleave with another thread's use of this
    // connection (a request and its error check) hold this.
    std::recursive_mutex& mutex() { return mutex_; }

  private:
    X11Display(_XDisplay* display, unsigned long root, int screen)
        : display_(display), root_(root), screen_(screen) {}

    _XDisplay* display_;
    unsigned long root_;
    int screen_;
    std::recursive_mutex mutex_;
};

// Counts the X errors of the requests this thread makes while it lives.
// Requests that wait for a reply report their errors before they return;
// after one-way requests, SyncFailed() waits for the server first.
class X11ErrorTrap {
  public:
    explicit X11ErrorTrap(X11Display& display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    bool Failed() const { return errors_ > 0; }
    bool SyncFailed();

    // For the error handler: an error of request `serial` has arrived.
    void Count(unsigned long serial) {
        if (serial >= firstSerial_) ++errors_;
    }

  private:
    X11Display& display_;
    std::lock_guard<std::recursive_mutex> lock_;
    X11ErrorTrap* outer_;
    unsigned long firstSerial_;
    int errors_ = 0;
};

}  // namespace kelvane::platform::x11
