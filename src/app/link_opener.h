// Opening a link with the desktop's default handler, for web links only.
#pragma once

#include <string>

namespace kelvane::app {

// Opens `link` (GBK) when it is an http:// or https:// link; anything else
// (a file, a command, another scheme) is refused. True when it was handed on.
bool OpenWebLink(const std::string& link);

}  // namespace kelvane::app
