#include "platform/win32/win32_overlay_shell.h"

// windows.h first: the others build on it.
#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "platform/win32/win32_messages.h"

namespace kelvane::platform::win32 {
namespace {

HWND AsWindow(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

bool StartsWithScheme(std::string_view link, std::string_view scheme) {
    if (link.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = link[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    return true;
}

}  // namespace

bool IsWebLink(std::string_view link) {
    std::size_t hostStart = 0;
    if (StartsWithScheme(link, "http://")) {
        hostStart = 7;
    } else if (StartsWithScheme(link, "https://")) {
        hostStart = 8;
    } else {
        return false;
    }
    for (const char c : link) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    const std::size_t hostEnd = link.find_first_of("/?#", hostStart);
    const std::string_view host = link.substr(hostStart, hostEnd - hostStart);
    return !host.empty() && host.front() != ':' && host.front() != '@';
}

Win32OverlayShell::~Win32OverlayShell() {
    StopWave();
}

bool Win32OverlayShell::MakeOverlay(WindowHandle window, std::uint32_t colourKey) {
    HWND handle = AsWindow(window);
    if (window == kNoWindow || !IsWindow(handle)) return false;
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    SetWindowLongPtrW(handle, GWL_EXSTYLE,
                      style | WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    // The topmost band is joined through SetWindowPos; the style bit alone
    // does not move the window there.
    if (!SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED)) {
        return false;
    }
    const COLORREF key = RGB((colourKey >> 16) & 0xFF, (colourKey >> 8) & 0xFF, colourKey & 0xFF);
    return SetLayeredWindowAttributes(handle, key, 0, LWA_COLORKEY) != FALSE;
}

bool Win32OverlayShell::BeginDrag(WindowHandle window) {
    HWND handle = AsWindow(window);
    if (window == kNoWindow || !IsWindow(handle)) return false;
    POINT cursor{};
    GetCursorPos(&cursor);
    // The press went to the client area, which took the mouse capture; the
    // move loop needs it back.
    ReleaseCapture();
    SendMessageW(handle, WM_NCLBUTTONDOWN, HTCAPTION,
                 MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)));
    return true;
}

bool Win32OverlayShell::OpenWebLink(std::string_view link) {
    if (!IsWebLink(link)) return false;
    const std::wstring wide = WideFromGbk(link);
    if (wide.empty()) return false;
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool Win32OverlayShell::PlayWave(std::vector<std::uint8_t> riff) {
    if (riff.size() < 12 || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    std::lock_guard lock(waveMutex_);
    // PlaySoundW stops the sound it is playing before it starts the next
    // one, so once it returns the old bytes are no longer read. Moving the
    // vector keeps the new bytes where the system was told they are.
    const BOOL started = PlaySoundW(reinterpret_cast<LPCWSTR>(riff.data()), nullptr,
                                    SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
    wave_ = std::move(riff);
    return started != FALSE;
}

void Win32OverlayShell::StopWave() {
    std::lock_guard lock(waveMutex_);
    PlaySoundW(nullptr, nullptr, 0);
    std::vector<std::uint8_t>().swap(wave_);
}

}  // namespace kelvane::platform::win32

namespace kelvane::platform {

std::unique_ptr<OverlayShell> OpenOverlayShell() {
    return std::make_unique<win32::Win32OverlayShell>();
}

}  // namespace kelvane::platform
