// What capture asks of one window at every copy (does it exist, its client
// size and place on the root, its top-level window and whether that is
// minimized), answered from what was last learned. The server tells this
// connection of every change that could alter an answer: structure changes
// (move, resize, reparent, map, unmap, destroy) of the window and of each
// ancestor below the root, and WM_STATE changes and structure changes of
// the windows searched for WM_STATE. Such an event drops what was learned,
// and the next question asks the server afresh. While nothing moves a
// question costs no round trip, only a look for events that have arrived.
//
// One window is watched at a time: a question about another window moves
// the watch there.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/types.h"

union _XEvent;

namespace kelvane::platform::x11 {

class X11Display;

struct WindowFacts {
    Size clientSize;
    Point clientOrigin;  // client (0, 0) on the root
    unsigned long topLevel = 0;
    bool topLevelMinimized = false;
};

class X11WindowWatch {
  public:
    explicit X11WindowWatch(X11Display& display);
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // The facts of `window` (watched from now on); false when it does not
    // exist.
    bool Facts(unsigned long window, WindowFacts& facts);
    // Whether `topLevel` is the watched window's top-level window, and then
    // whether it is minimized (without a round trip while nothing changed).
    bool KnownMinimized(unsigned long topLevel, bool& minimized);
    // Handles the events that have arrived; the count of those that could
    // change an answer, so far.
    std::uint64_t ChangesHeard();

  private:
    void CatchUp();
    void Handle(const _XEvent& event);
    void Forget();
    void Select(unsigned long window, long mask);
    void DeselectAll();
    // Asks the server; false when some answer could not be had (nothing is
    // then kept, and the next question asks again).
    bool Learn(unsigned long window, bool& exists);

    X11Display& display_;
    unsigned long wmState_ = 0;
    unsigned long watched_ = 0;
    bool known_ = false;
    WindowFacts facts_;
    std::vector<std::pair<unsigned long, long>> selected_;  // window and event mask
    std::uint64_t changes_ = 0;
};

}  // namespace kelvane::platform::x11
