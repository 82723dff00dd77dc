#include "studio/x_desk.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelvane::testing {

namespace {

Display* Of(void* display) {
    return static_cast<Display*>(display);
}

// Long enough for the studio to take in an event before the next one.
constexpr useconds_t kStepUs = 15000;
constexpr useconds_t kKeymapChangeUs = 150000;

}  // namespace

XDesk::XDesk(const std::string& displayName) {
    display_ = XOpenDisplay(displayName.c_str());
}

XDesk::~XDesk() {
    if (display_) XCloseDisplay(Of(display_));
}

void XDesk::Settle() {
    XSync(Of(display_), False);
    usleep(kStepUs);
}

QImage XDesk::Screen() {
    Display* display = Of(display_);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image =
        XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    QImage screen(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < attributes.width; ++x)
            row[x] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
    }
    XDestroyImage(image);
    return screen;
}

QPoint XDesk::Find(const QImage& picture) {
    const QImage screen = Screen();
    const QImage wanted = picture.convertToFormat(QImage::Format_RGB32);
    const int w = wanted.width();
    const int h = wanted.height();
    const QRgb first = wanted.pixel(0, 0);
    for (int y = 0; y + h <= screen.height(); ++y) {
        for (int x = 0; x + w <= screen.width(); ++x) {
            if (screen.pixel(x, y) != first) continue;
            bool same = true;
            for (int row = 0; row < h && same; ++row) {
                const auto* shown =
                    reinterpret_cast<const QRgb*>(screen.constScanLine(y + row)) + x;
                const auto* drawn = reinterpret_cast<const QRgb*>(wanted.constScanLine(row));
                same = std::equal(drawn, drawn + w, shown);
            }
            if (same) return {x, y};
        }
    }
    return {-1, -1};
}

void XDesk::Drag(QPoint from, QPoint to) {
    Display* display = Of(display_);
    XTestFakeMotionEvent(display, -1, from.x(), from.y(), CurrentTime);
    Settle();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    Settle();
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step) {
        const QPoint at = from + (to - from) * step / kSteps;
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        Settle();
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    Settle();
}

void XDesk::Key(unsigned keycode, bool down) {
    XTestFakeKeyEvent(Of(display_), keycode, down ? True : False, CurrentTime);
    Settle();
}

void XDesk::Chord(std::initializer_list<const char*> keysymNames) {
    Display* display = Of(display_);
    std::vector<unsigned> codes;
    for (const char* name : keysymNames)
        codes.push_back(XKeysymToKeycode(display, XStringToKeysym(name)));
    for (unsigned code : codes) Key(code, true);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) Key(*code, false);
}

void XDesk::Type(const std::string& utf8) {
    Display* display = Of(display_);
    int firstCode = 0;
    int lastCode = 0;
    XDisplayKeycodes(display, &firstCode, &lastCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(firstCode),
                                      lastCode - firstCode + 1, &perCode);
    int spare = 0;
    for (int code = lastCode; code >= firstCode && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - firstCode) * perCode + i] == NoSymbol;
        if (empty) spare = code;
    }
    XFree(map);

    for (const char32_t character : QString::fromUtf8(utf8.c_str()).toUcs4()) {
        // Latin-1 keysyms are their code points; the rest are 0x01000000 + it.
        const KeySym keysym = character < 0x100 ? character : 0x01000000u + character;
        KeyCode code = XKeysymToKeycode(display, keysym);
        const bool plain = code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) == keysym;
        const bool shifted =
            code != 0 && !plain && XkbKeycodeToKeysym(display, code, 0, 1) == keysym;
        const bool onKey = plain || shifted;
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        if (!onKey) {
            if (spare == 0) return;
            KeySym mapped = keysym;
            XChangeKeyboardMapping(display, spare, 1, &mapped, 1);
            XSync(display, False);
            usleep(kKeymapChangeUs);
            code = static_cast<KeyCode>(spare);
        }
        if (shifted) Key(shift, true);
        Key(code, true);
        Key(code, false);
        if (shifted) Key(shift, false);
        if (!onKey) usleep(kKeymapChangeUs);
    }
    if (spare != 0) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(display, spare, 1, &none, 1);
        XSync(display, False);
        usleep(kKeymapChangeUs);
    }
}

unsigned long XDesk::WindowOf(int pid) {
    Display* display = Of(display_);
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) != Success ||
        data == nullptr) {
        return 0;
    }
    std::vector<Window> clients(reinterpret_cast<Window*>(data),
                                reinterpret_cast<Window*>(data) + count);
    XFree(data);
    for (const Window client : clients) {
        unsigned char* pidData = nullptr;
        if (XGetWindowProperty(display, client, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &pidData) != Success ||
            pidData == nullptr) {
            continue;
        }
        const long owner = count == 1 ? *reinterpret_cast<long*>(pidData) : -1;
        XFree(pidData);
        if (owner == pid) return client;
    }
    return 0;
}

}  // namespace kelvane::testing
