#include "platform/x11/x11_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstring>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window_state.h"

namespace kelvane::platform::x11 {
namespace {

::Window AsWindow(WindowHandle window) {
    return static_cast<::Window>(window);
}

int MaskShift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// XImage (ZPixmap) to blue-green-red rows without gaps.
void ToBgr(XImage* image, int width, int height, std::vector<std::uint8_t>& bgr) {
    bgr.resize(static_cast<std::size_t>(width) * height * 3);
    std::uint8_t* out = bgr.data();
    // Blue, green, red, pad in memory, read as words on a little-endian host.
    const bool common = std::endian::native == std::endian::little && image->bits_per_pixel == 32 &&
                        image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    if (common) {
        for (int y = 0; y < height; ++y) {
            const auto* in =
                reinterpret_cast<const std::uint8_t*>(image->data + y * image->bytes_per_line);
            // Four pixels (16 bytes in) become three words (12 bytes out).
            int x = 0;
            for (; x + 4 <= width; x += 4) {
                std::uint32_t p[4];
                std::memcpy(p, in, sizeof p);
                const std::uint32_t words[3] = {
                    (p[0] & 0xFFFFFFu) | (p[1] << 24),
                    ((p[1] >> 8) & 0xFFFFu) | (p[2] << 16),
                    ((p[2] >> 16) & 0xFFu) | (p[3] << 8),
                };
                std::memcpy(out, words, sizeof words);
                out += 12;
                in += 16;
            }
            for (; x < width; ++x) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out += 3;
                in += 4;
            }
        }
        return;
    }
    const int redShift = MaskShift(image->red_mask);
    const int greenShift = MaskShift(image->green_mask);
    const int blueShift = MaskShift(image->blue_mask);
    auto channel = [](unsigned long pixel, unsigned long mask, int shift) {
        const unsigned long maximum = mask >> shift;
        const unsigned long value = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>(maximum == 0 ? 0 : value * 255 / maximum);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            out[0] = channel(pixel, image->blue_mask, blueShift);
            out[1] = channel(pixel, image->green_mask, greenShift);
            out[2] = channel(pixel, image->red_mask, redShift);
            out += 3;
        }
    }
}

// Converts the copy unless `seen` is given and already holds its pixels.
Screen::Copy Deliver(XImage* image, Size size, std::vector<std::uint8_t>* seen,
                     std::vector<std::uint8_t>& bgr) {
    const std::size_t row =
        (static_cast<std::size_t>(image->width) * image->bits_per_pixel + 7) / 8;
    if (seen != nullptr && !RememberRows(reinterpret_cast<const std::uint8_t*>(image->data),
                                         image->bytes_per_line, row, size.height, *seen)) {
        return Screen::Copy::kUnchanged;
    }
    ToBgr(image, size.width, size.height, bgr);
    return Screen::Copy::kCopied;
}

}  // namespace

// One shared-memory segment attached to the server, grown on demand and
// reused by every copy, and the image headers of the last few sizes copied
// into it, so that a copy allocates nothing.
struct X11Screen::SharedSegment {
    static constexpr std::size_t kImages = 4;

    X11Display& display;
    XShmSegmentInfo info{};
    std::size_t bytes = 0;
    bool attached = false;
    std::array<XImage*, kImages> images{};
    std::size_t nextImage = 0;

    explicit SharedSegment(X11Display& owner) : display(owner) { info.shmid = -1; }
    ~SharedSegment() {
        for (XImage*& image : images) {
            if (image == nullptr) continue;
            image->data = nullptr;  // the segment is not the image's to free
            XDestroyImage(image);
            image = nullptr;
        }
        Release();
    }

    // A header for a copy of `size` into this segment; null when Xlib makes none.
    XImage* Image(Size size) {
        for (XImage* image : images)
            if (image != nullptr && image->width == size.width && image->height == size.height)
                return image;
        Display* connection = display.get();
        XImage* image =
            XShmCreateImage(connection, DefaultVisual(connection, display.screenNumber()),
                            DefaultDepth(connection, display.screenNumber()), ZPixmap, nullptr,
                            &info, size.width, size.height);
        if (image == nullptr) return nullptr;
        XImage*& room = images[nextImage];
        nextImage = (nextImage + 1) % kImages;
        if (room != nullptr) {
            room->data = nullptr;
            XDestroyImage(room);
        }
        room = image;
        return image;
    }

    void Release() {
        if (attached) {
            XShmDetach(display.get(), &info);
            XSync(display.get(), False);
            attached = false;
        }
        if (info.shmaddr != nullptr && info.shmaddr != reinterpret_cast<char*>(-1)) {
            shmdt(info.shmaddr);
        }
        info = XShmSegmentInfo{};
        info.shmid = -1;
        bytes = 0;
    }

    bool Reserve(std::size_t needed) {
        if (attached && bytes >= needed) return true;
        Release();
        info.shmid = shmget(IPC_PRIVATE, needed, IPC_CREAT | 0600);
        if (info.shmid < 0) return false;
        info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        // Marked for removal at once: it goes away when both sides detach,
        // even if this process dies.
        if (info.shmaddr == reinterpret_cast<char*>(-1)) {
            shmctl(info.shmid, IPC_RMID, nullptr);
            info.shmaddr = nullptr;
            return false;
        }
        X11ErrorTrap trap(display);
        const Bool accepted = XShmAttach(display.get(), &info);
        const bool failed = trap.SyncFailed() || !accepted;
        shmctl(info.shmid, IPC_RMID, nullptr);
        if (failed) {
            shmdt(info.shmaddr);
            info.shmaddr = nullptr;
            return false;
        }
        attached = true;
        bytes = needed;
        return true;
    }
};

X11Screen::X11Screen(X11Display& display) : display_(display), watch_(display) {
    shmUsable_ = XShmQueryExtension(display_.get()) == True;
}

X11Screen::~X11Screen() = default;

void X11Screen::SetCaptureMethod(CaptureMethod method) {
    method_ = method;
}

CaptureMethod X11Screen::EffectiveCaptureMethod() const {
    if (method_ == CaptureMethod::SharedMemory && !shmUsable_) return CaptureMethod::GetImage;
    return method_;
}

WindowHandle X11Screen::DesktopWindow() {
    return static_cast<WindowHandle>(display_.root());
}

bool X11Screen::WindowExists(WindowHandle window) {
    if (window <= 0) return false;
    WindowFacts facts;
    return watch_.Facts(AsWindow(window), facts);
}

bool X11Screen::WindowThreadProcess(WindowHandle window, int& threadId, int& processId) {
    if (!WindowExists(window)) return false;
    X11ErrorTrap trap(display_);
    const Atom pidAtom = XInternAtom(display_.get(), "_NET_WM_PID", False);
    long pid = 0;
    if (!ReadCardinal(display_.get(), AsWindow(window), pidAtom, XA_CARDINAL, pid) ||
        trap.Failed()) {
        pid = 0;
    }
    threadId = 1;
    processId = static_cast<int>(pid);
    return true;
}

bool X11Screen::PingWindow(WindowHandle window, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(display_.mutex());
        XSync(display_.get(), False);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return elapsed <= std::chrono::milliseconds(timeoutMs) && WindowExists(window);
}

Size X11Screen::ClientSize(WindowHandle window) {
    if (window <= 0) return {};
    WindowFacts facts;
    return watch_.Facts(AsWindow(window), facts) ? facts.clientSize : Size{};
}

Point X11Screen::ClientToScreen(WindowHandle window, Point client) {
    if (window <= 0) return client;
    WindowFacts facts;
    if (!watch_.Facts(AsWindow(window), facts)) return client;
    return {client.x + facts.clientOrigin.x, client.y + facts.clientOrigin.y};
}

WindowHandle X11Screen::TopLevelAncestor(WindowHandle window) {
    if (window <= 0) return window;
    WindowFacts facts;
    return watch_.Facts(AsWindow(window), facts) ? static_cast<WindowHandle>(facts.topLevel)
                                                 : window;
}

bool X11Screen::IsMinimized(WindowHandle window) {
    if (window <= 0 || AsWindow(window) == display_.root()) return false;
    bool minimized = false;
    if (watch_.KnownMinimized(AsWindow(window), minimized)) return minimized;
    std::lock_guard lock(display_.mutex());
    const Atom wmState = XInternAtom(display_.get(), "WM_STATE", False);
    SearchMinimized(display_, AsWindow(window), wmState, {}, minimized);
    return minimized;
}

std::uint64_t X11Screen::WindowChangesHeard() {
    return watch_.ChangesHeard();
}

Size X11Screen::PrimaryScreenSize() {
    std::lock_guard lock(display_.mutex());
    return {DisplayWidth(display_.get(), display_.screenNumber()),
            DisplayHeight(display_.get(), display_.screenNumber())};
}

bool X11Screen::CopyScreen(Point origin, Size size, std::vector<std::uint8_t>& bgr) {
    return Grab(origin, size, nullptr, bgr) != Copy::kFailed;
}

Screen::Copy X11Screen::CopyScreenIfChanged(Point origin, Size size,
                                            std::vector<std::uint8_t>& seen,
                                            std::vector<std::uint8_t>& bgr) {
    const Copy copy = Grab(origin, size, &seen, bgr);
    if (copy == Copy::kFailed) seen.clear();
    return copy;
}

Screen::Copy X11Screen::Grab(Point origin, Size size, std::vector<std::uint8_t>* seen,
                             std::vector<std::uint8_t>& bgr) {
    const Size screen = PrimaryScreenSize();
    if (origin.x < 0 || origin.y < 0 || size.width <= 0 || size.height <= 0 ||
        origin.x + size.width > screen.width || origin.y + size.height > screen.height) {
        return Copy::kFailed;
    }
    if (EffectiveCaptureMethod() == CaptureMethod::SharedMemory) {
        const Copy copy = CopyShared(origin, size, seen, bgr);
        if (copy != Copy::kFailed) return copy;
        // The server refused shared memory (a remote display): stop trying.
        shmUsable_ = false;
    }
    if (method_ == CaptureMethod::Disabled) return Copy::kFailed;
    return CopyGetImage(origin, size, seen, bgr);
}

Screen::Copy X11Screen::CopyShared(Point origin, Size size, std::vector<std::uint8_t>* seen,
                                   std::vector<std::uint8_t>& bgr) {
    std::lock_guard lock(display_.mutex());
    if (!segment_) segment_ = std::make_unique<SharedSegment>(display_);
    XImage* image = segment_->Image(size);
    if (image == nullptr) return Copy::kFailed;
    const std::size_t needed = static_cast<std::size_t>(image->bytes_per_line) * size.height;
    if (!segment_->Reserve(needed)) return Copy::kFailed;
    image->data = segment_->info.shmaddr;
    X11ErrorTrap trap(display_);
    if (!XShmGetImage(display_.get(), display_.root(), image, origin.x, origin.y, AllPlanes) ||
        trap.Failed()) {
        return Copy::kFailed;
    }
    return Deliver(image, size, seen, bgr);
}

Screen::Copy X11Screen::CopyGetImage(Point origin, Size size, std::vector<std::uint8_t>* seen,
                                     std::vector<std::uint8_t>& bgr) {
    X11ErrorTrap trap(display_);
    XImage* image = XGetImage(display_.get(), display_.root(), origin.x, origin.y,
                              static_cast<unsigned>(size.width), static_cast<unsigned>(size.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr || trap.Failed()) {
        if (image != nullptr) XDestroyImage(image);
        return Copy::kFailed;
    }
    const Copy copy = Deliver(image, size, seen, bgr);
    XDestroyImage(image);
    return copy;
}

}  // namespace kelvane::platform::x11
