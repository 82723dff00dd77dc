// Files that are not regular files, for the tests that show they are never
// read: a FIFO no one writes to, and a device that reads without end.
#pragma once

#include <filesystem>

namespace kelvane::testing {

// Makes a FIFO at `path`; false where the system has none to make in a
// folder (Windows).
bool MakeFifo(const std::filesystem::path& path);

// A device that reads without end ("/dev/zero"), to link to; empty where
// the system has none that a link can name.
std::filesystem::path EndlessDevice();

}  // namespace kelvane::testing
