// The test display as a user sits at it: a pointer and a keyboard driven
// through XTest, and eyes (the screen's pixels, the windows a process shows).
// Xlib stays inside x_desk.cpp; its macros clash with Qt and gtest.
#pragma once

#include <QImage>
#include <QPoint>
#include <initializer_list>
#include <string>

namespace kelvane::testing {

class XDesk {
  public:
    explicit XDesk(const std::string& displayName);
    ~XDesk();
    XDesk(const XDesk&) = delete;
    XDesk& operator=(const XDesk&) = delete;

    bool Connected() const { return display_ != nullptr; }

    // The whole screen as it shows now.
    QImage Screen();
    // Where `picture` shows at 1:1 on the screen (its top-left pixel), or
    // (-1, -1) when it does not show whole.
    QPoint Find(const QImage& picture);

    // A left-button drag from `from` to `to` in small steps, as a hand moves.
    void Drag(QPoint from, QPoint to);
    // Presses the keys in order and lets go of them in reverse ("Alt_L", "a").
    void Chord(std::initializer_list<const char*> keysymNames);
    // Types UTF-8 text key by key. Characters the keyboard has no key for
    // are put on a spare key first, as an input method's keyboard would.
    void Type(const std::string& utf8);

    // The top-level window of process `pid` (by _NET_WM_PID); 0 when none.
    unsigned long WindowOf(int pid);

  private:
    void Key(unsigned keycode, bool down);
    void Settle();

    void* display_ = nullptr;
};

}  // namespace kelvane::testing
