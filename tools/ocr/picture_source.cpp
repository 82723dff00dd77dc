#include "ocr/picture_source.h"

#include "ocr/png_io.h"
#include "platform/native.h"

namespace kelvane::ocr {

bool ReadPicture(const std::string& path, engine::CaptureBuffer& picture, std::string& error) {
    BgrPicture read;
    if (!ReadPng(path, read, error)) return false;
    picture.Hold(std::move(read.pixels), read.width, read.height);
    return true;
}

bool GrabScreen(engine::CaptureBuffer& picture, std::string& error) {
    auto live = platform::OpenNativePlatform();
    if (!live->Connected()) {
        error = platform::NativePlatformHint();
        return false;
    }
    platform::Screen* screen = live->services().screen;
    const platform::WindowHandle desktop = screen->DesktopWindow();
    const platform::Size size = screen->ClientSize(desktop);
    std::vector<std::uint8_t> bgr;
    if (size.width <= 0 || size.height <= 0 ||
        !screen->CopyScreen(screen->ClientToScreen(desktop, {0, 0}), size, bgr) ||
        bgr.size() != static_cast<std::size_t>(size.width) * size.height * 3) {
        error = "cannot copy the screen";
        return false;
    }
    picture.Hold(std::move(bgr), size.width, size.height);
    return true;
}

const engine::CaptureBuffer* PictureCache::Get(const std::string& path, std::string& error) {
    if (path_ != path || picture_.Empty()) {
        path_.clear();
        if (!ReadPicture(path, picture_, error)) return nullptr;
        path_ = path;
    }
    return &picture_;
}

}  // namespace kelvane::ocr
