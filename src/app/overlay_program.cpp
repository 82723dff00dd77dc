#include "app/overlay_program.h"

#include <QApplication>

#include "app/created_event.h"
#include "app/exit_sequence.h"
#include "app/lineup_panel.h"
#include "app/recipe_strip_controls.h"
#include "app/side_panel_controls.h"
#include "features/qt/feature_controls.h"

namespace kelvane::app {

OverlayProgram::OverlayProgram(AppServices& services) : services_(services) {}

void OverlayProgram::Start(engine::ScreenKit* kit, const std::filesystem::path& runDirectory) {
    if (!loaded() || features_) return;
    RunCreatedEvent(overlay_, strip_, services_, runDirectory, state_);
    lineupPanel_ = std::make_unique<LineupPanel>(overlay_, state_, services_, runDirectory);
    sidePanel_ = std::make_unique<SidePanelControls>(overlay_, strip_, services_, state_);
    stripControls_ = std::make_unique<RecipeStripControls>(strip_);
    features_ = std::make_unique<features::FeatureControls>(
        overlay_.window(), kit,
        [this](bool on) { services_.PlaySound(on ? Sound::kSwitchOn : Sound::kSwitchOff); });
    QObject::connect(&overlay_, &OverlayWindow::switchRequested, features_.get(),
                     &features::FeatureControls::RunHotkeySwitch);
    QObject::connect(&overlay_, &OverlayWindow::exitRequested, &overlay_, [this] {
        if (exiting_) return;
        exiting_ = true;
        RunExitSequence(strip_, services_);
        QApplication::exit(0);
    });
}

OverlayProgram::~OverlayProgram() = default;

}  // namespace kelvane::app
