// kelvane: the overlay. Runs the version gate, builds the two windows from
// their forms, runs the main window's created event and shows the overlay.
#include <QApplication>
#include <cstdio>

#include "app/live_services.h"
#include "app/overlay_program.h"
#include "app/run_directory.h"

int main(int argc, char** argv) {
    using namespace kelvane::app;
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const std::filesystem::path runDirectory = RunDirectory();

    LiveServices services(runDirectory);
    if (!services.RunVersionGate()) return services.exitCode();

    OverlayProgram program(services);
    if (!program.loaded()) {
        std::fprintf(stderr, "kelvane: the window forms could not be loaded\n");
        return 1;
    }
    services.AttachOverlay(&program.overlay());
    program.Start(services.screenKit(), runDirectory);
    program.overlay().window()->show();
    return QApplication::exec();
}
