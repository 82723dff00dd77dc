// A screen that tests paint: one picture of the whole desktop plus windows
// that are only rectangles with a parent, an owner and flags. Capture reads
// the painted picture, so a window's pixels are whatever lies under its
// client rectangle.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/screen.h"

namespace kelvane::platform::fake {

struct FakeWindow {
    Point clientOrigin;  // screen position of client (0, 0)
    Size clientSize;
    WindowHandle parent = kNoWindow;
    bool minimized = false;
    int threadId = 1;
    int processId = 1;
    bool answersPing = true;
};

class FakeScreen : public Screen {
  public:
    static constexpr WindowHandle kRoot = 1;

    explicit FakeScreen(Size screenSize = {1920, 1080});

    // Windows: handles are chosen by the test (not kRoot, not 0 or -1).
    void AddWindow(WindowHandle window, const FakeWindow& description);
    void RemoveWindow(WindowHandle window);
    FakeWindow& Window(WindowHandle window) { return windows_.at(window); }

    // Painting in screen coordinates; parts outside the screen are ignored.
    void Fill(Point origin, Size size, std::uint8_t blue, std::uint8_t green, std::uint8_t red);
    void SetPixel(Point at, std::uint8_t blue, std::uint8_t green, std::uint8_t red);
    const std::uint8_t* PixelAt(Point at) const;
    // Makes CopyScreen fail, as a read of the pixels can.
    void SetCopyFails(bool fails) { copyFails_ = fails; }
    int CopyCount() const { return copyCount_; }

    WindowHandle DesktopWindow() override { return kRoot; }
    bool WindowExists(WindowHandle window) override;
    bool WindowThreadProcess(WindowHandle window, int& threadId, int& processId) override;
    bool PingWindow(WindowHandle window, int timeoutMs) override;
    Size ClientSize(WindowHandle window) override;
    Point ClientToScreen(WindowHandle window, Point client) override;
    WindowHandle TopLevelAncestor(WindowHandle window) override;
    bool IsMinimized(WindowHandle window) override;
    Size PrimaryScreenSize() override { return size_; }
    bool CopyScreen(Point origin, Size size, std::vector<std::uint8_t>& bgr) override;

    // The time-outs PingWindow was asked for, in call order.
    const std::vector<int>& PingTimeouts() const { return pingTimeouts_; }

  private:
    Size size_;
    std::vector<std::uint8_t> pixels_;
    std::map<WindowHandle, FakeWindow> windows_;
    std::vector<int> pingTimeouts_;
    bool copyFails_ = false;
    int copyCount_ = 0;
};

}  // namespace kelvane::platform::fake
