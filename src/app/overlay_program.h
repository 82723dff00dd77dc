// The overlay as the program runs it: the two windows from their forms, the
// main window's created event, the panels' and features' controls, and the
// exit button. Members go in reverse order, so the hotkeys stop (and their
// workers, which call into the windows, end) before any control or window
// goes.
#pragma once

#include <filesystem>
#include <memory>

#include "app/app_services.h"
#include "app/overlay_window.h"
#include "app/recipe_strip_window.h"

namespace kelvane::engine {
class ScreenKit;
}
namespace kelvane::features {
class FeatureControls;
}

namespace kelvane::app {

class LineupPanel;
class RecipeStripControls;
class SidePanelControls;

// Stops the hotkeys of `services` when it goes out of scope: declared after
// the windows, it ends before them.
class HotkeysStop {
  public:
    explicit HotkeysStop(AppServices& services) : services_(services) {}
    ~HotkeysStop() { services_.StopHotkeys(); }
    HotkeysStop(const HotkeysStop&) = delete;
    HotkeysStop& operator=(const HotkeysStop&) = delete;

  private:
    AppServices& services_;
};

class OverlayProgram {
  public:
    // Builds the two windows from their forms.
    explicit OverlayProgram(AppServices& services);
    ~OverlayProgram();
    OverlayProgram(const OverlayProgram&) = delete;
    OverlayProgram& operator=(const OverlayProgram&) = delete;

    // False when a form could not be loaded; nothing else was made then.
    bool loaded() const { return overlay_.window() && strip_.window(); }
    OverlayWindow& overlay() { return overlay_; }
    RecipeStripWindow& strip() { return strip_; }
    // Once loaded: runs the main window's created event and connects the
    // panels, the features and the exit button. `kit` may be null (no
    // feature reads the screen then).
    void Start(engine::ScreenKit* kit, const std::filesystem::path& runDirectory);

  private:
    AppServices& services_;
    OverlayWindow overlay_;
    RecipeStripWindow strip_;
    HotkeysStop hotkeysStop_{services_};
    AppState state_;
    std::unique_ptr<LineupPanel> lineupPanel_;
    std::unique_ptr<SidePanelControls> sidePanel_;
    std::unique_ptr<RecipeStripControls> stripControls_;
    std::unique_ptr<features::FeatureControls> features_;
    bool exiting_ = false;
};

}  // namespace kelvane::app
