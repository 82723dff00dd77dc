// The shop's X11 window: 1920 x 1080 at the screen origin, undecorated and
// full screen, showing a picture and reporting the player's double clicks,
// the key D and the window being closed. Xlib stays in shop_window.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ocr/bgr_picture.h"

namespace kelvane::shop {

struct ShopEvents {
    std::vector<std::pair<int, int>> doubleClicks;  // window coordinates
    int rerollKeys = 0;
    bool closed = false;
};

class ShopWindow {
  public:
    // Opens $DISPLAY and maps the window; null with a reason when it cannot.
    static std::unique_ptr<ShopWindow> Open(int width, int height, std::string& error);
    ~ShopWindow();
    ShopWindow(const ShopWindow&) = delete;
    ShopWindow& operator=(const ShopWindow&) = delete;

    // The X connection's descriptor, readable when events are waiting.
    int ConnectionFd() const;
    // Events already read off the connection (a repaint's sync reads them),
    // which polling the connection would not report.
    bool EventsQueued() const;
    // Shows the picture (kept for repainting) and waits until the server has it.
    void Show(const ocr::BgrPicture& picture);
    // Handles every waiting event.
    ShopEvents TakeEvents();

  private:
    struct State;
    explicit ShopWindow(std::unique_ptr<State> state);
    void Repaint();

    std::unique_ptr<State> state_;
};

}  // namespace kelvane::shop
