// kelvane: the overlay. Runs the version gate, builds the two windows from
// their forms, runs the main window's created event and shows the overlay.
#include <QApplication>
#include <cstdio>

#include "app/created_event.h"
#include "app/exit_sequence.h"
#include "app/lineup_panel.h"
#include "app/live_services.h"
#include "app/overlay_window.h"
#include "app/recipe_strip_controls.h"
#include "app/recipe_strip_window.h"
#include "app/run_directory.h"
#include "app/side_panel_controls.h"
#include "features/qt/feature_controls.h"

int main(int argc, char** argv) {
    using namespace kelvane::app;
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const std::filesystem::path runDirectory = RunDirectory();

    LiveServices services(runDirectory);
    if (!services.RunVersionGate()) return services.exitCode();

    OverlayWindow overlay;
    RecipeStripWindow strip;
    if (!overlay.window() || !strip.window()) {
        std::fprintf(stderr, "kelvane: the window forms could not be loaded\n");
        return 1;
    }
    // Ends before the windows: no hotkey worker is left to call into them.
    const HotkeysStop hotkeysStop(services);
    services.AttachOverlay(&overlay);
    AppState state;
    RunCreatedEvent(overlay, strip, services, runDirectory, state);
    LineupPanel lineupPanel(overlay, state, services, runDirectory);
    SidePanelControls sidePanel(overlay, strip, services, state);
    RecipeStripControls stripControls(strip);
    kelvane::features::FeatureControls features(
        overlay.window(), services.screenKit(),
        [&services](bool on) { services.PlaySound(on ? Sound::kSwitchOn : Sound::kSwitchOff); });
    QObject::connect(&overlay, &OverlayWindow::switchRequested, &features,
                     &kelvane::features::FeatureControls::RunHotkeySwitch);

    bool exiting = false;
    QObject::connect(&overlay, &OverlayWindow::exitRequested, &overlay, [&] {
        if (exiting) return;
        exiting = true;
        RunExitSequence(strip, services);
        QApplication::exit(0);
    });

    overlay.window()->show();
    return QApplication::exec();
}
