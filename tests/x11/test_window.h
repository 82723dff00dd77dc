// Windows for tests on a real X server, each on a connection of its own as
// another program's would be: painted with a known pattern, recording the
// clicks and keys that reach them. Xlib stays inside test_window.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "support/test_pattern.h"

namespace kelvane::testing {

struct Click {
    int button = 0;
    int x = 0;
    int y = 0;
};

// The display the tests use: $DISPLAY, or the one the test fixture's
// xvfb.sh wrote to $KELVANE_XVFB_STATE (then also set as $DISPLAY).
std::string TestDisplay();

class TestWindow {
  public:
    // A managed top-level window of the given client size, mapped, painted
    // with the pattern and given the focus; waits until it is on screen.
    TestWindow(int width, int height);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    platform::WindowHandle handle() const;
    // Paints one client pixel and waits until the server has drawn it.
    void SetPixel(int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red);
    // Moves the window (through the window manager) and waits until it is there.
    void Move(int x, int y);
    void Iconify();
    // Maps an iconified window again and waits until it is viewable.
    void Restore();
    void Destroy();

    // Handles events until `done` holds or timeoutMs pass; true when it held.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000);
    const std::vector<Click>& clicks() const;
    const std::string& typed() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Presses or lets go of a key through XTest, by keysym name ("F5").
void FakeKey(const std::string& keysymName, bool down);
// Presses and lets go of a key in one request to the server: a tap that
// lasts a few microseconds, far shorter than any poll's period.
void FakeTap(const std::string& keysymName);
// Presses or lets go of a mouse button (1 left, 2 middle, 3 right) through XTest.
void FakeButton(unsigned int button, bool down);

// Where the pointer is on the screen now.
platform::Point PointerPosition();

}  // namespace kelvane::testing
