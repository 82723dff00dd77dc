// File helpers the unit tests share on every system: a fresh temporary
// folder, and setting and reading a file's permissions in the system's own
// terms (mode bits on Linux; the read-only attribute and the access list on
// Windows).
#pragma once

#include <filesystem>
#include <string>

namespace kelvane::testing {

// A new, empty folder under the system's temporary folder whose name starts
// with `prefix`; throws when none can be made.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// Gives `file` the Linux permission bits `mode`. On Windows: no owner write
// bit makes the file read-only, and group or other read or write bits grant
// everyone reading or writing; the owner keeps full access.
void SetFileMode(const std::filesystem::path& file, unsigned mode);

// False where SetFileMode cannot make a file that only its owner may read:
// Wine derives a file's access list from its Unix mode bits and does not keep
// one it is given.
bool CanMakeOwnerOnlyFiles();

// Makes `file` belong to an account that is neither this process's nor the
// system's own; false where this process may not give a file away (it is
// not root on Linux; on Windows always).
bool GiveToAnotherUser(const std::filesystem::path& file);

// The file's permissions as text, to compare before and after a change:
// octal mode bits on Linux; on Windows the read-only attribute and the
// access list in security descriptor form.
std::string PermissionText(const std::filesystem::path& file);

}  // namespace kelvane::testing
