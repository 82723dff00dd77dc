// The X11 screen: window queries through Xlib and EWMH properties, and
// copies of the root window, which is the composed screen the player sees.
// Copies use MIT-SHM (XShmGetImage into one reused segment) and fall back to
// XGetImage when the server offers no shared memory. Under Xvfb a 1101 x 180
// copy takes about 0.16 ms with MIT-SHM against about 1.1 ms with XGetImage.
//
// The bound window's existence, geometry and minimized state are answered
// from what its events last told (x11_window_watch.h): a copy asks the server
// only for the pixels while nothing moves.
//
// X11 has no owning thread: a window that exists reports thread 1 and the
// process of its _NET_WM_PID (0 when it has none). The null message is a
// round trip to the server, failed when it outlasts the time-out.
#pragma once

#include <memory>

#include "platform/screen.h"
#include "platform/x11/x11_window_watch.h"

namespace kelvane::platform::x11 {

class X11Display;

enum class CaptureMethod { Disabled = 0, SharedMemory = 1, GetImage = 2 };

class X11Screen : public Screen {
  public:
    explicit X11Screen(X11Display& display);
    ~X11Screen() override;

    // The method copies use from now on; SharedMemory falls back to GetImage
    // when the server cannot share memory with us.
    void SetCaptureMethod(CaptureMethod method);
    CaptureMethod EffectiveCaptureMethod() const;

    WindowHandle DesktopWindow() override;
    bool WindowExists(WindowHandle window) override;
    bool WindowThreadProcess(WindowHandle window, int& threadId, int& processId) override;
    bool PingWindow(WindowHandle window, int timeoutMs) override;
    Size ClientSize(WindowHandle window) override;
    Point ClientToScreen(WindowHandle window, Point client) override;
    WindowHandle TopLevelAncestor(WindowHandle window) override;
    bool IsMinimized(WindowHandle window) override;
    Size PrimaryScreenSize() override;
    std::uint64_t WindowChangesHeard() override;
    bool CopyScreen(Point origin, Size size, std::vector<std::uint8_t>& bgr) override;
    // Compares the server's own pixels, before they are converted.
    Copy CopyScreenIfChanged(Point origin, Size size, std::vector<std::uint8_t>& seen,
                             std::vector<std::uint8_t>& bgr) override;

  private:
    struct SharedSegment;
    // `seen` null: always converted, as CopyScreen.
    Copy Grab(Point origin, Size size, std::vector<std::uint8_t>* seen,
              std::vector<std::uint8_t>& bgr);
    Copy CopyShared(Point origin, Size size, std::vector<std::uint8_t>* seen,
                    std::vector<std::uint8_t>& bgr);
    Copy CopyGetImage(Point origin, Size size, std::vector<std::uint8_t>* seen,
                      std::vector<std::uint8_t>& bgr);

    X11Display& display_;
    CaptureMethod method_ = CaptureMethod::SharedMemory;
    bool shmUsable_ = false;
    std::unique_ptr<SharedSegment> segment_;
    X11WindowWatch watch_;
};

}  // namespace kelvane::platform::x11
