// The run directory: the folder of the program file. It holds hero/,
// equipment/, lib/, pzzk.txt, the optional 1.txt and kelvane.ini.
#pragma once

#include <filesystem>

namespace kelvane::app {

// The folder of /proc/self/exe; the current folder when that cannot be read.
std::filesystem::path RunDirectory();

}  // namespace kelvane::app
