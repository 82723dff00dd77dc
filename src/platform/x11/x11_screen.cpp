#include "platform/x11/x11_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <chrono>
#include <cstring>

#include "platform/x11/x11_display.h"

namespace kelvane::platform::x11 {
namespace {

constexpr long kIconicState = 3;  // WM_STATE value of an iconified window

::Window AsWindow(WindowHandle window) {
    return static_cast<::Window>(window);
}

// Reads the first 32-bit item of a window property; false when absent.
bool ReadCardinal(Display* display, ::Window window, Atom property, Atom type, long& value) {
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
// reused by every copy.
struct X11Screen::SharedSegment {
    X11Display& display;
    XShmSegmentInfo info{};
    std::size_t bytes = 0;
    bool attached = false;

    explicit SharedSegment(X11Display& owner) : display(owner) { info.shmid = -1; }
    ~SharedSegment() { Release(); }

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

X11Screen::X11Screen(X11Display& display) : display_(display) {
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
    X11ErrorTrap trap(display_);
    XWindowAttributes attributes;
    const Status status = XGetWindowAttributes(display_.get(), AsWindow(window), &attributes);
    return status != 0 && !trap.Failed();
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
    X11ErrorTrap trap(display_);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_.get(), AsWindow(window), &attributes) == 0 || trap.Failed()) {
        return {};
    }
    return {attributes.width, attributes.height};
}

Point X11Screen::ClientToScreen(WindowHandle window, Point client) {
    if (window <= 0) return client;
    X11ErrorTrap trap(display_);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display_.get(), AsWindow(window), display_.root(), client.x,
                               client.y, &x, &y, &child) ||
        trap.Failed()) {
        return client;
    }
    return {x, y};
}

WindowHandle X11Screen::TopLevelAncestor(WindowHandle window) {
    if (window <= 0) return window;
    X11ErrorTrap trap(display_);
    ::Window current = AsWindow(window);
    // On X11 every window descends from the root; the top level is the
    // root's child on the way up (the window manager's frame, if any).
    while (current != display_.root()) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        const Status status =
            XQueryTree(display_.get(), current, &root, &parent, &children, &count);
        if (children != nullptr) XFree(children);
        if (status == 0 || trap.Failed() || parent == 0 || parent == display_.root()) break;
        current = parent;
    }
    return static_cast<WindowHandle>(current);
}

bool X11Screen::IsMinimized(WindowHandle window) {
    if (window <= 0 || AsWindow(window) == display_.root()) return false;
    X11ErrorTrap trap(display_);
    Display* display = display_.get();
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, AsWindow(window), &attributes) == 0 || trap.Failed()) {
        return false;
    }
    if (attributes.map_state != IsViewable) return true;
    // A window manager keeps WM_STATE on the client window inside its frame,
    // and may leave the frame mapped for a while after iconifying it. The
    // search stays shallow: frames hold their client one or two levels down.
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    std::vector<::Window> level{AsWindow(window)};
    for (int depth = 0; depth < 3 && !level.empty() && level.size() <= 64; ++depth) {
        std::vector<::Window> next;
        for (::Window candidate : level) {
            long state = 0;
            if (ReadCardinal(display, candidate, wmState, wmState, state)) {
                return state == kIconicState;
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
    return false;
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
    Display* display = display_.get();
    Visual* visual = DefaultVisual(display, display_.screenNumber());
    const int depth = DefaultDepth(display, display_.screenNumber());
    if (!segment_) segment_ = std::make_unique<SharedSegment>(display_);
    // The image header is cheap; only the segment is kept between copies.
    XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment_->info,
                                    size.width, size.height);
    if (image == nullptr) return Copy::kFailed;
    const std::size_t needed = static_cast<std::size_t>(image->bytes_per_line) * size.height;
    Copy copy = Copy::kFailed;
    if (segment_->Reserve(needed)) {
        image->data = segment_->info.shmaddr;
        X11ErrorTrap trap(display_);
        if (XShmGetImage(display, display_.root(), image, origin.x, origin.y, AllPlanes) &&
            !trap.Failed()) {
            copy = Deliver(image, size, seen, bgr);
        }
    }
    image->data = nullptr;  // the segment is not the image's to free
    XDestroyImage(image);
    return copy;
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
