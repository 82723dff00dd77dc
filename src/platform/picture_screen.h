// A screen that is one picture: the desktop is the only window and its
// client area is the picture. kelvane-ocr reads picture files through it, so
// a picture is clipped and read exactly as the live screen would be.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace kelvane::platform {

class PictureScreen : public Screen {
public:
    // `bgr` holds width x height pixels, blue-green-red, rows top to bottom.
    PictureScreen(int width, int height, std::vector<std::uint8_t> bgr);

    WindowHandle DesktopWindow() override { return kDesktop; }
    bool WindowExists(WindowHandle window) override { return window == kDesktop; }
    bool WindowThreadProcess(WindowHandle window, int& threadId, int& processId) override;
    bool PingWindow(WindowHandle window, int) override { return window == kDesktop; }
    Size ClientSize(WindowHandle window) override;
    Point ClientToScreen(WindowHandle, Point client) override { return client; }
    WindowHandle TopLevelAncestor(WindowHandle window) override { return window; }
    bool IsMinimized(WindowHandle) override { return false; }
    Size PrimaryScreenSize() override { return {width_, height_}; }
    bool CopyScreen(Point origin, Size size, std::vector<std::uint8_t>& bgr) override;

private:
    static constexpr WindowHandle kDesktop = 1;
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace kelvane::platform
