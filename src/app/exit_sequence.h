// The exit button's sequence: destroy the strip window, start the exit
// sound, mark this machine offline, then wait while handling events.
#pragma once

#include "app/app_services.h"

namespace kelvane::app {

class RecipeStripWindow;

inline constexpr int kExitWaitMs = 4500;

// Returns after `waitMs` of handling events; the caller then ends the
// program with exit code 0.
void RunExitSequence(RecipeStripWindow& strip, AppServices& services, int waitMs = kExitWaitMs);

}  // namespace kelvane::app
