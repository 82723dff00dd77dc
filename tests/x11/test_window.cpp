#include "x11/test_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kelvane::testing {

std::string TestDisplay() {
    static const std::string display = [] {
        if (const char* state = std::getenv("KELVANE_XVFB_STATE")) {
            std::ifstream file(state);
            std::string line;
            while (std::getline(file, line)) {
                if (line.rfind("display=", 0) == 0) {
                    const std::string value = line.substr(8);
                    setenv("DISPLAY", value.c_str(), 1);
                    return value;
                }
            }
        }
        const char* fromEnvironment = std::getenv("DISPLAY");
        return std::string(fromEnvironment != nullptr ? fromEnvironment : "");
    }();
    return display;
}

struct TestWindow::State {
    Display* display = nullptr;
    ::Window window = 0;
    bool destroyed = false;
    bool viewable = false;
    int configures = 0;
    std::vector<Click> clicks;
    std::string typed;

    void Handle(XEvent& event) {
        switch (event.type) {
            case MapNotify:
                viewable = true;
                break;
            case UnmapNotify:
                viewable = false;
                break;
            case ConfigureNotify:
                ++configures;
                break;
            case ButtonPress:
                clicks.push_back(
                    {static_cast<int>(event.xbutton.button), event.xbutton.x, event.xbutton.y});
                break;
            case KeyPress: {
                char buffer[16] = {};
                KeySym keysym = 0;
                const int length =
                    XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
                typed.append(buffer, static_cast<std::size_t>(length));
                break;
            }
            default:
                break;
        }
    }
};

TestWindow::TestWindow(int width, int height) : state_(std::make_unique<State>()) {
    const std::string name = TestDisplay();
    state_->display = XOpenDisplay(name.c_str());
    if (state_->display == nullptr) throw std::runtime_error("no X display '" + name + "'");
    Display* display = state_->display;
    const int screen = DefaultScreen(display);

    // The pattern lives in the background pixmap, so the server repaints it.
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0, nullptr,
                                 width, height, 32, 0);
    image->data = static_cast<char*>(std::malloc(image->bytes_per_line * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            XPutPixel(image, x, y,
                      (static_cast<unsigned long>(PatternRed(x, y)) << 16) |
                          (static_cast<unsigned long>(PatternGreen(x, y)) << 8) |
                          PatternBlue(x, y));
        }
    }
    const Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), width, height, 24);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
    XFreeGC(display, gc);
    XDestroyImage(image);

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = pixmap;
    attributes.event_mask = StructureNotifyMask | ButtonPressMask | KeyPressMask | ExposureMask;
    state_->window = XCreateWindow(display, RootWindow(display, screen), 40, 40, width, height, 0,
                                   24, InputOutput, DefaultVisual(display, screen),
                                   CWBackPixmap | CWEventMask, &attributes);
    XFreePixmap(display, pixmap);
    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize;
    hints.x = 40;
    hints.y = 40;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, state_->window, &hints);
    XStoreName(display, state_->window, "kelvane test window");
    XMapRaised(display, state_->window);
    XFlush(display);
    if (!WaitFor([this] { return state_->viewable; })) {
        throw std::runtime_error("the test window was never mapped");
    }
    XSetInputFocus(display, state_->window, RevertToParent, CurrentTime);
    XSync(display, False);
    // Let the window manager finish placing and the server paint.
    WaitFor([] { return false; }, 200);
}

TestWindow::~TestWindow() {
    Destroy();
    XCloseDisplay(state_->display);
}

platform::WindowHandle TestWindow::handle() const {
    return static_cast<platform::WindowHandle>(state_->window);
}

void TestWindow::SetPixel(int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    Display* display = state_->display;
    GC gc = XCreateGC(display, state_->window, 0, nullptr);
    XSetForeground(
        display, gc,
        (static_cast<unsigned long>(red) << 16) | (static_cast<unsigned long>(green) << 8) | blue);
    XDrawPoint(display, state_->window, gc, x, y);
    XFreeGC(display, gc);
    XSync(display, False);
}

void TestWindow::Move(int x, int y) {
    const int configures = state_->configures;
    XMoveWindow(state_->display, state_->window, x, y);
    XFlush(state_->display);
    WaitFor([&] { return state_->configures > configures; });
    WaitFor([] { return false; }, 100);
}

void TestWindow::Restore() {
    XMapRaised(state_->display, state_->window);
    XFlush(state_->display);
    WaitFor([this] { return state_->viewable; });
    WaitFor([] { return false; }, 100);
}

void TestWindow::Iconify() {
    XIconifyWindow(state_->display, state_->window, DefaultScreen(state_->display));
    XFlush(state_->display);
    WaitFor([this] { return !state_->viewable; });
    WaitFor([] { return false; }, 100);
}

void TestWindow::Destroy() {
    if (state_->destroyed) return;
    XDestroyWindow(state_->display, state_->window);
    XSync(state_->display, False);
    state_->destroyed = true;
}

bool TestWindow::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Display* display = state_->display;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            state_->Handle(event);
        }
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(std::min<long long>(left.count(), 10)));
    }
}

const std::vector<Click>& TestWindow::clicks() const {
    return state_->clicks;
}
const std::string& TestWindow::typed() const {
    return state_->typed;
}

void FakeKey(const std::string& keysymName, bool down) {
    Display* display = XOpenDisplay(TestDisplay().c_str());
    if (display == nullptr) return;
    const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keysymName.c_str()));
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

void FakeTap(const std::string& keysymName) {
    Display* display = XOpenDisplay(TestDisplay().c_str());
    if (display == nullptr) return;
    const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keysymName.c_str()));
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

void FakeButton(unsigned int button, bool down) {
    Display* display = XOpenDisplay(TestDisplay().c_str());
    if (display == nullptr) return;
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

platform::Point PointerPosition() {
    Display* display = XOpenDisplay(TestDisplay().c_str());
    if (display == nullptr) return {-1, -1};
    Window root = 0;
    Window child = 0;
    int rootX = -1;
    int rootY = -1;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY,
                  &mask);
    XCloseDisplay(display);
    return {rootX, rootY};
}

}  // namespace kelvane::testing
