#include "platform/picture_screen.h"

#include <cstring>

namespace kelvane::platform {

PictureScreen::PictureScreen(int width, int height, std::vector<std::uint8_t> bgr)
    : width_(width), height_(height), pixels_(std::move(bgr)) {
    pixels_.resize(static_cast<std::size_t>(width_) * height_ * 3);
}

bool PictureScreen::WindowThreadProcess(WindowHandle window, int& threadId, int& processId) {
    if (window != kDesktop) return false;
    threadId = 1;
    processId = 1;
    return true;
}

Size PictureScreen::ClientSize(WindowHandle window) {
    return window == kDesktop ? Size{width_, height_} : Size{};
}

bool PictureScreen::CopyScreen(Point origin, Size size, std::vector<std::uint8_t>& bgr) {
    if (origin.x < 0 || origin.y < 0 || size.width <= 0 || size.height <= 0 ||
        origin.x + size.width > width_ || origin.y + size.height > height_) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(size.width) * 3;
    bgr.resize(rowBytes * size.height);
    for (int row = 0; row < size.height; ++row) {
        const std::size_t from = (static_cast<std::size_t>(origin.y + row) * width_ + origin.x) * 3;
        std::memcpy(bgr.data() + row * rowBytes, pixels_.data() + from, rowBytes);
    }
    return true;
}

}  // namespace kelvane::platform
