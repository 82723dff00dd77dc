// The overlay's desktop on Windows, through the Win32 shell.
#include <QWidget>

#include "app/desktop.h"
#include "app/link_opener.h"
#include "app/win32_shell.h"

namespace kelvane::app {

namespace {

constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr double kKeepLayered = 0.999;

platform::WindowHandle HandleOf(QWidget* window) {
    return static_cast<platform::WindowHandle>(window->winId());
}

}  // namespace

platform::OverlayShell* Win32Shell() {
    static const std::unique_ptr<platform::OverlayShell> shell = platform::OpenOverlayShell();
    return shell.get();
}

ColourKeyShape* MakeSeeThrough(QWidget* window) {
    // Qt takes the layered style off a frameless window at each repaint
    // unless the window has an opacity below one; at 0.999 it keeps the
    // style, and the colour key set afterwards replaces Qt's alpha.
    window->setWindowOpacity(kKeepLayered);
    if (platform::OverlayShell* shell = Win32Shell())
        shell->MakeOverlay(HandleOf(window), kMagenta);
    return nullptr;
}

bool DragWithSystem(QWidget* window) {
    platform::OverlayShell* shell = Win32Shell();
    return shell && shell->BeginDrag(HandleOf(window));
}

bool OpenWebLink(const std::string& link) {
    platform::OverlayShell* shell = Win32Shell();
    return shell && shell->OpenWebLink(link);
}

}  // namespace kelvane::app
