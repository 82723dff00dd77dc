// The recipe strip window's icon row: pointing at an icon unfolds the window
// on that icon's page, moving off folds it; a click on a pointed icon folds
// it and a second click unfolds it again. The window comes in through
// StripHost.
#pragma once

#include <array>

#include "features/side_panel.h"

namespace kelvane::features {

inline constexpr int kStripIconCount = 9;
// Page 9 is empty: the page shown while the strip is folded.
inline constexpr int kStripFoldedPage = 9;

class StripHost {
  public:
    virtual ~StripHost() = default;
    // The icon box keeps receiving pointer moves after the pointer leaves it.
    virtual void CaptureMouse(int icon) = 0;
    virtual void ReleaseMouse() = 0;
    virtual int CurrentPage() const = 0;
    virtual void SetPage(int page) = 0;
    virtual void SetHeight(int heightPx) = 0;
};

// Every icon toggles on a click, the first two included, so that the whole
// row behaves alike.
inline constexpr bool HandlesRelease(int icon) {
    return icon >= 0 && icon < kStripIconCount;
}

class RecipeStrip {
  public:
    explicit RecipeStrip(StripHost& host) : host_(host) {}

    // A pointer move over icon box `icon` (0 to 8) at (x, y) in the box's own
    // coordinates; the box's size is read at each event.
    void PointerMoved(int icon, int x, int y, int widthPx, int heightPx);
    // The left button released over icon box `icon`.
    void LeftReleased(int icon);
    bool Hovering(int icon) const;

  private:
    StripHost& host_;
    std::array<int, kStripIconCount> hoverFlags_{};
};

}  // namespace kelvane::features
