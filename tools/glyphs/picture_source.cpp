#include "picture_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ocr/png_io.h"

namespace kelvane::studio {

bool ReadPicture(const std::string& pathUtf8, engine::CaptureBuffer& picture, std::string& error) {
    ocr::BgrPicture read;
    if (!ocr::ReadPng(pathUtf8, read, error)) return false;
    picture.Hold(std::move(read.pixels), read.width, read.height);
    return true;
}

bool ScreenGrabber::Grab(engine::CaptureBuffer& picture, std::string& error) {
    if (!platform_) platform_ = platform::OpenNativePlatform();
    if (!platform_->Connected() || platform_->services().screen == nullptr) {
        error = platform::NativePlatformHint();
        platform_.reset();
        return false;
    }
    platform::Screen& screen = *platform_->services().screen;
    const platform::Size size = screen.ClientSize(screen.DesktopWindow());
    std::vector<std::uint8_t> bgr;
    if (size.width <= 0 || size.height <= 0 || !screen.CopyScreen({0, 0}, size, bgr)) {
        error = "the screen could not be copied";
        return false;
    }
    picture.Hold(std::move(bgr), size.width, size.height);
    return true;
}

QImage ToImage(const engine::CaptureBuffer& picture) {
    if (picture.Empty()) return {};
    return QImage(picture.pixels.data(), picture.width, picture.height, picture.width * 3,
                  QImage::Format_BGR888)
        .copy();
}

std::optional<glyphs::Area> ClipArea(const engine::CaptureBuffer& picture, glyphs::Area area) {
    if (area.x1 > area.x2) std::swap(area.x1, area.x2);
    if (area.y1 > area.y2) std::swap(area.y1, area.y2);
    area.x1 = std::max(area.x1, 0);
    area.y1 = std::max(area.y1, 0);
    area.x2 = std::min(area.x2, picture.width - 1);
    area.y2 = std::min(area.y2, picture.height - 1);
    if (area.x1 > area.x2 || area.y1 > area.y2) return std::nullopt;
    return area;
}

engine::CaptureBuffer CopyArea(const engine::CaptureBuffer& picture, const glyphs::Area& area) {
    const int width = area.x2 - area.x1 + 1;
    const int height = area.y2 - area.y1 + 1;
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        std::memcpy(bgr.data() + static_cast<std::size_t>(y) * width * 3,
                    picture.Pixel(area.x1, area.y1 + y), static_cast<std::size_t>(width) * 3);
    }
    engine::CaptureBuffer copy;
    copy.Hold(std::move(bgr), width, height);
    return copy;
}

}  // namespace kelvane::studio
