// The main window's created event: what happens, in order, between loading
// the overlay and showing it.
#pragma once

#include <QSize>
#include <filesystem>

#include "app/app_services.h"

namespace kelvane::app {

class OverlayWindow;
class RecipeStripWindow;

// 1 when the client area is narrower than 1920 and lower than 1080 (both).
int IsSmallScreen(QSize clientSize);

// Colour key, hotkeys F5-F7, the strip window (hidden, placed), the line-up
// library into `state` and 组合框1 (when it has loaded, off the window's
// thread; `overlay` and `state` outlive the event loop), the online counter
// and 时钟1, the usage
// label, the screen-size rule (engine, dictionary, 时钟_判断游戏进度 and
// 时钟2 on a full-size screen only), the move label by 1.txt, the champion
// check list, the start-up sound, then the item and champion combo boxes.
void RunCreatedEvent(OverlayWindow& overlay, RecipeStripWindow& strip, AppServices& services,
                     const std::filesystem::path& runDirectory, AppState& state);

}  // namespace kelvane::app
