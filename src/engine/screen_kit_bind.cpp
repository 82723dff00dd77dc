#include "engine/screen_kit.h"

namespace kelvane::engine {

bool ScreenKit::Bind(platform::WindowHandle, int, int, int, int, int) { return false; }

void ScreenKit::Unbind() {}

}  // namespace kelvane::engine
