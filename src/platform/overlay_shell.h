// What the overlay asks of the desktop beyond the engine's services: its
// native top-level window made the overlay (on top, out of the task bar,
// colour-keyed), moved by the mouse, web links opened by the desktop, and
// sounds played from memory without waiting for them.
//
// The Win32 backend provides it. On X11 the overlay does these through Qt
// itself (the colour key as the window's shape, its own drag, the desktop's
// URL handler and an audio sink), so the X11 backend has none.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace kelvane::platform {

class OverlayShell {
  public:
    virtual ~OverlayShell() = default;

    // Makes `window` (a top-level window of this process) layered, topmost
    // and a tool window, with the pixels of `colourKey` (0xRRGGBB; a top
    // alpha byte, as in a QRgb, is ignored) transparent to the eye and to
    // the mouse. Best done before the window is first shown, so that it never
    // appears in the task bar. False when the system refuses.
    virtual bool MakeOverlay(WindowHandle window, std::uint32_t colourKey) = 0;

    // Lets the window system move `window` with the mouse, as if its title
    // bar had been pressed, until the left button is let go; returns then.
    // Call on the window's thread while the left button is down.
    virtual bool BeginDrag(WindowHandle window) = 0;

    // Hands `link` (GBK) to the desktop's default handler when it is an
    // http:// or https:// link with a host; anything else (a file, a command,
    // another scheme, blanks or control characters) is refused without
    // asking the desktop. True when the desktop accepted it.
    virtual bool OpenWebLink(std::string_view link) = 0;

    // Starts playing a RIFF/WAVE file held in `riff` and returns at once;
    // a sound still playing is stopped. The shell keeps the bytes while they
    // play. False for bytes that are not RIFF/WAVE or that the system
    // refuses.
    virtual bool PlayWave(std::vector<std::uint8_t> riff) = 0;
};

// The shell of the desktop the program runs on.
std::unique_ptr<OverlayShell> OpenOverlayShell();

}  // namespace kelvane::platform
