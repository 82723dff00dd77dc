#include "features/recipe_strip.h"

namespace kelvane::features {

namespace {

bool ValidIcon(int icon) {
    return icon >= 0 && icon < kStripIconCount;
}

}  // namespace

void RecipeStrip::PointerMoved(int icon, int x, int y, int widthPx, int heightPx) {
    if (!ValidIcon(icon)) return;
    // Both far edges count as inside.
    const bool inside = x >= 0 && x <= widthPx && y >= 0 && y <= heightPx;
    int& flag = hoverFlags_[static_cast<std::size_t>(icon)];
    if (inside && flag == 0) {
        host_.CaptureMouse(icon);
        host_.SetPage(icon);
        host_.SetHeight(kStripUnfoldedHeightPx);
        flag = 1;
    } else if (!inside && flag == 1) {
        host_.ReleaseMouse();
        host_.SetHeight(kStripFoldedHeightPx);
        host_.SetPage(kStripFoldedPage);
        flag = 0;
    }
}

void RecipeStrip::LeftReleased(int icon) {
    if (!HandlesRelease(icon)) return;
    if (host_.CurrentPage() == icon) {
        host_.SetHeight(kStripFoldedHeightPx);
        host_.SetPage(kStripFoldedPage);
    } else {
        host_.SetPage(icon);
        host_.SetHeight(kStripUnfoldedHeightPx);
    }
}

bool RecipeStrip::Hovering(int icon) const {
    return ValidIcon(icon) && hoverFlags_[static_cast<std::size_t>(icon)] == 1;
}

}  // namespace kelvane::features
