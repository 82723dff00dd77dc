#include "app/exit_sequence.h"

#include <QEventLoop>
#include <QTimer>

#include "app/recipe_strip_window.h"

namespace kelvane::app {

void RunExitSequence(RecipeStripWindow& strip, AppServices& services, int waitMs) {
    strip.Destroy();
    services.PlaySound(Sound::kExit);
    services.MarkOffline();
    QEventLoop wait;
    QTimer::singleShot(waitMs, &wait, &QEventLoop::quit);
    wait.exec();
}

}  // namespace kelvane::app
