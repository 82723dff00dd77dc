// Which GBK names may become a file name inside one of the run directory's
// folders, their UTF-8 form for the file system, and which files stay in
// their folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane::lineup {

// The UTF-8 form of `name` when it is one file name that stays in its folder:
// not empty, not "." or "..", no "/", "\" or ":" (a drive on Windows), no NUL;
// nullopt otherwise or when it has no UTF-8 form.
std::optional<std::string> FileNameInFolder(std::string_view name);

// Stricter, for names the player types: also no control character and none of
// < > : " | ? *, which the file systems of other platforms refuse ("|" would
// also break a line-up's text form).
std::optional<std::string> NewFileName(std::string_view name);

// False when `file` is a link that leads out of `folder` (or nowhere): a
// line-up is never read or written through one. A file that is no link, or
// is missing, stays.
bool StaysInFolder(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace kelvane::lineup
