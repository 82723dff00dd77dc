#include "platform/fake/fake_screen.h"

#include <algorithm>
#include <cstring>

namespace kelvane::platform::fake {

FakeScreen::FakeScreen(Size screenSize)
    : size_(screenSize),
      pixels_(static_cast<std::size_t>(screenSize.width) * screenSize.height * 3) {}

void FakeScreen::AddWindow(WindowHandle window, const FakeWindow& description) {
    windows_[window] = description;
}

void FakeScreen::RemoveWindow(WindowHandle window) {
    windows_.erase(window);
}

void FakeScreen::Fill(Point origin, Size size, std::uint8_t blue, std::uint8_t green,
                      std::uint8_t red) {
    const int x1 = std::max(origin.x, 0);
    const int y1 = std::max(origin.y, 0);
    const int x2 = std::min(origin.x + size.width, size_.width);
    const int y2 = std::min(origin.y + size.height, size_.height);
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
            std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * size_.width + x) * 3;
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

void FakeScreen::SetPixel(Point at, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    Fill(at, {1, 1}, blue, green, red);
}

const std::uint8_t* FakeScreen::PixelAt(Point at) const {
    return pixels_.data() + (static_cast<std::size_t>(at.y) * size_.width + at.x) * 3;
}

bool FakeScreen::WindowExists(WindowHandle window) {
    return window == kRoot || windows_.count(window) > 0;
}

bool FakeScreen::WindowThreadProcess(WindowHandle window, int& threadId, int& processId) {
    if (window == kRoot) {
        threadId = 1;
        processId = 1;
        return true;
    }
    auto it = windows_.find(window);
    if (it == windows_.end()) return false;
    threadId = it->second.threadId;
    processId = it->second.processId;
    return true;
}

bool FakeScreen::PingWindow(WindowHandle window, int timeoutMs) {
    pingTimeouts_.push_back(timeoutMs);
    if (window == kRoot) return true;
    auto it = windows_.find(window);
    return it != windows_.end() && it->second.answersPing;
}

Size FakeScreen::ClientSize(WindowHandle window) {
    if (window == kRoot) return size_;
    auto it = windows_.find(window);
    return it == windows_.end() ? Size{} : it->second.clientSize;
}

Point FakeScreen::ClientToScreen(WindowHandle window, Point client) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return client;
    return {client.x + it->second.clientOrigin.x, client.y + it->second.clientOrigin.y};
}

WindowHandle FakeScreen::TopLevelAncestor(WindowHandle window) {
    for (int depth = 0; depth < 64; ++depth) {
        auto it = windows_.find(window);
        if (it == windows_.end() || it->second.parent == kNoWindow) return window;
        window = it->second.parent;
    }
    return window;
}

bool FakeScreen::IsMinimized(WindowHandle window) {
    auto it = windows_.find(window);
    return it != windows_.end() && it->second.minimized;
}

bool FakeScreen::CopyScreen(Point origin, Size size, std::vector<std::uint8_t>& bgr) {
    ++copyCount_;
    if (copyFails_ || origin.x < 0 || origin.y < 0 || size.width <= 0 || size.height <= 0 ||
        origin.x + size.width > size_.width || origin.y + size.height > size_.height) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(size.width) * 3;
    bgr.resize(rowBytes * size.height);
    for (int row = 0; row < size.height; ++row) {
        const std::uint8_t* from =
            pixels_.data() +
            (static_cast<std::size_t>(origin.y + row) * size_.width + origin.x) * 3;
        std::memcpy(bgr.data() + row * rowBytes, from, rowBytes);
    }
    return true;
}

}  // namespace kelvane::platform::fake
