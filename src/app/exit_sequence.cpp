#include "app/exit_sequence.h"

#include <QEventLoop>
#include <QTimer>

#include "app/recipe_strip_window.h"

namespace kelvane::app {

void RunExitSequence(RecipeStripWindow& strip, AppServices& services, int waitMs) {
    strip.Destroy();
    services.PlaySound(Sound::kExit);
    QEventLoop wait;
    // The wait ends when both the time is up and the mark has ended.
    int pending = 2;
    const auto oneDone = [&] {
        if (--pending == 0) wait.quit();
    };
    services.MarkOffline(oneDone);
    // A precise timer: a coarse one, Qt's default for a wait this long, may
    // end it up to 5% early.
    QTimer::singleShot(waitMs, Qt::PreciseTimer, &wait, oneDone);
    if (pending > 0) wait.exec();
}

}  // namespace kelvane::app
