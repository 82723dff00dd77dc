// The exit button's sequence: destroy the strip window, start the exit
// sound, start the offline mark, then wait while handling events, until the
// wait is over and the mark has ended (by the store's deadline).
#pragma once

#include "app/app_services.h"

namespace kelvane::app {

class RecipeStripWindow;

inline constexpr int kExitWaitMs = 4500;

// Returns after `waitMs` of handling events, later if the offline mark still
// runs; the caller then ends the program with exit code 0.
void RunExitSequence(RecipeStripWindow& strip, AppServices& services, int waitMs = kExitWaitMs);

}  // namespace kelvane::app
