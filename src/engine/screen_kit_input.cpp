#include "engine/screen_kit.h"

namespace kelvane::engine {

void ScreenKit::MoveTo(int, int) {}
void ScreenKit::LeftDown() {}
void ScreenKit::LeftUp() {}
void ScreenKit::LeftClick() {}
void ScreenKit::LeftDoubleClick() {}
void ScreenKit::MoveAndClick(int, int, int) {}
void ScreenKit::KeyPress(int, int) {}

}  // namespace kelvane::engine
