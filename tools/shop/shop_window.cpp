#include "shop/shop_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kelvane::shop {
namespace {

constexpr Time kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

}  // namespace

struct ShopWindow::State {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    Atom deleteWindow = 0;
    int width = 0;
    int height = 0;
    // The last single press, for telling double clicks.
    bool pressed = false;
    Time pressTime = 0;
    int pressX = 0;
    int pressY = 0;

    ~State() {
        if (image != nullptr) XDestroyImage(image);  // frees its data too
        if (gc != nullptr) XFreeGC(display, gc);
        if (window != 0) XDestroyWindow(display, window);
        if (display != nullptr) XCloseDisplay(display);
    }
};

std::unique_ptr<ShopWindow> ShopWindow::Open(int width, int height, std::string& error) {
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(nullptr);
    if (state->display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        error = std::string("cannot open X display '") + (name != nullptr ? name : "") + "'";
        return nullptr;
    }
    Display* display = state->display;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != 24 && DefaultDepth(display, screen) != 32) {
        error = "the X screen needs a depth of 24 or 32 bits";
        return nullptr;
    }
    state->width = width;
    state->height = height;

    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = ExposureMask | ButtonPressMask | KeyPressMask | StructureNotifyMask;
    state->window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, CopyFromParent,
                      InputOutput, visual, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, state->window, "kelvane-shop");
    XSizeHints hints{};
    hints.flags = PPosition | USPosition | PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, state->window, &hints);

    // No decorations (Motif hints) and full screen, as a game's window is.
    const long motif[5] = {2, 0, 0, 0, 0};
    const Atom motifAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, state->window, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, state->window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&fullscreen), 1);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, state->window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    state->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, state->window, &state->deleteWindow, 1);

    state->gc = XCreateGC(display, state->window, 0, nullptr);
    char* data = static_cast<char*>(std::calloc(static_cast<std::size_t>(width) * height, 4));
    state->image = XCreateImage(display, visual, DefaultDepth(display, screen), ZPixmap, 0, data,
                                width, height, 32, 0);
    if (state->image == nullptr) {
        std::free(data);
        error = "cannot create the window's picture";
        return nullptr;
    }
    XMapRaised(display, state->window);
    XSync(display, False);
    return std::unique_ptr<ShopWindow>(new ShopWindow(std::move(state)));
}

ShopWindow::ShopWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

ShopWindow::~ShopWindow() = default;

int ShopWindow::ConnectionFd() const {
    return ConnectionNumber(state_->display);
}

void ShopWindow::Show(const ocr::BgrPicture& picture) {
    XImage* image = state_->image;
    const int width = std::min(picture.width, state_->width);
    const int height = std::min(picture.height, state_->height);
    // The usual 32-bit little-endian RGB layout is filled a row at a time:
    // XPutPixel per pixel made a redraw take a third of a second under the
    // sanitizers, long enough for the overlay's next look to see the shop as
    // it was before a purchase.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = picture.Pixel(0, y);
        if (direct) {
            auto* row = reinterpret_cast<std::uint8_t*>(image->data) +
                        static_cast<std::size_t>(y) * image->bytes_per_line;
            for (int x = 0; x < width; ++x, p += 3, row += 4) {
                row[0] = p[0];
                row[1] = p[1];
                row[2] = p[2];
                row[3] = 0;
            }
            continue;
        }
        for (int x = 0; x < width; ++x, p += 3) {
            XPutPixel(image, x, y,
                      (static_cast<unsigned long>(p[2]) << 16) |
                          (static_cast<unsigned long>(p[1]) << 8) | p[0]);
        }
    }
    Repaint();
}

void ShopWindow::Repaint() {
    XPutImage(state_->display, state_->window, state_->gc, state_->image, 0, 0, 0, 0,
              static_cast<unsigned>(state_->width), static_cast<unsigned>(state_->height));
    XSync(state_->display, False);
}

bool ShopWindow::EventsQueued() const {
    return XEventsQueued(state_->display, QueuedAlready) > 0;
}

ShopEvents ShopWindow::TakeEvents() {
    ShopEvents events;
    Display* display = state_->display;
    bool repaint = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case Expose:
                repaint = true;
                break;
            case MapNotify:
                XSetInputFocus(display, state_->window, RevertToParent, CurrentTime);
                break;
            case ButtonPress: {
                if (event.xbutton.button != Button1) break;
                const XButtonEvent& press = event.xbutton;
                const bool second = state_->pressed &&
                                    press.time - state_->pressTime <= kDoubleClickMs &&
                                    std::abs(press.x - state_->pressX) <= kDoubleClickSlop &&
                                    std::abs(press.y - state_->pressY) <= kDoubleClickSlop;
                if (second) {
                    events.doubleClicks.emplace_back(press.x, press.y);
                    state_->pressed = false;
                } else {
                    state_->pressed = true;
                    state_->pressTime = press.time;
                    state_->pressX = press.x;
                    state_->pressY = press.y;
                }
                break;
            }
            case KeyPress: {
                const KeySym keysym = XLookupKeysym(&event.xkey, 0);
                if (keysym == XK_d || keysym == XK_D) ++events.rerollKeys;
                break;
            }
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == state_->deleteWindow) {
                    events.closed = true;
                }
                break;
            case DestroyNotify:
                events.closed = true;
                break;
            default:
                break;
        }
    }
    if (repaint && !events.closed) Repaint();
    return events;
}

}  // namespace kelvane::shop
