// Plain values shared by every platform backend.
#pragma once

#include <cstdint>

namespace kelvane::platform {

// A window of the desktop: pointer-sized as on Windows, an XID on X11.
// 0 is no window; kDesktopWindow asks for the desktop (root) window.
using WindowHandle = std::intptr_t;
inline constexpr WindowHandle kNoWindow = 0;
inline constexpr WindowHandle kDesktopWindow = -1;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace kelvane::platform
