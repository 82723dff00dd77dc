// What the overlay window asks of the desktop it runs on. The build picks
// the system's file: desktop_x11.cpp does it through Qt (the colour key as
// the window's shape, the window's own drag, the desktop's URL handler);
// desktop_win32.cpp through the Win32 shell (a layered, colour-keyed,
// topmost tool window, the system's own drag, the shell's link handler).
#pragma once

class QWidget;

namespace kelvane::app {

class ColourKeyShape;

// Makes `window` see-through, to the eye and to the mouse, where it is
// magenta. The shape that does it where the window does it itself (X11);
// null where the system does it.
ColourKeyShape* MakeSeeThrough(QWidget* window);

// Called on a left press on the move label: lets the system move `window`
// with the mouse until the button is let go, and returns true then; false
// where the window follows the mouse itself.
bool DragWithSystem(QWidget* window);

}  // namespace kelvane::app
