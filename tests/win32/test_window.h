// Windows for tests on the Wine desktop. Each runs on a thread of its own
// with its own message loop, as another program's window would: painted with
// a known pattern or with a solid colour around a colour-keyed hole,
// recording the clicks and keys that reach it. <windows.h> stays in
// test_window.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "support/test_pattern.h"

namespace kelvane::testing {

// 0xRRGGBB.
inline constexpr std::uint32_t kMagenta = 0xFF00FF;

struct WindowSetup {
    platform::Point position{100, 100};  // of the client area on the screen
    platform::Size client{320, 240};
    // Solid colour (0xRRGGBB) instead of the pattern, with `hole` painted
    // magenta; the hole is empty unless given.
    bool solid = false;
    std::uint32_t colour = 0x306090;
    platform::Point holeOrigin{};
    platform::Size hole{};
    // Made the foreground window and given the keyboard focus.
    bool foreground = true;
};

struct WindowEvent {
    enum Kind { kLeftDown, kLeftDoubleClick, kKeyDown, kChar } kind = kLeftDown;
    int x = 0;  // client coordinates of mouse events
    int y = 0;
    int virtualKey = 0;  // key downs: wParam and bits 16..23 of lParam
    int scanCode = 0;
    wchar_t character = 0;  // kChar
};

class TestWindow {
  public:
    // A borderless top-level window of the given client size, shown and
    // painted; returns once it has painted itself.
    explicit TestWindow(const WindowSetup& setup = {});
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    platform::WindowHandle handle() const;
    // The thread that runs the window's message loop.
    int threadId() const;

    // Runs `work` on the window's thread and returns when it has run.
    void RunOnThread(const std::function<void()>& work);
    // Runs `work` on the window's thread when it next handles a press of
    // the left button, in place of recording the press.
    void OnLeftDown(std::function<void()> work);
    // Stops the window's thread from handling messages until Unblock();
    // returns once the thread has stopped.
    void Block();
    void Unblock();

    // True when `done` holds within timeoutMs (checked as events arrive).
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000);
    std::vector<WindowEvent> Events(WindowEvent::Kind kind) const;
    // The characters typed into the window, as ASCII.
    std::string Typed() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kelvane::testing
