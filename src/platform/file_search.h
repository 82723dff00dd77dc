// Wildcard file search, as the system's find-first/find-next pair offers it:
// the names of the files in one folder that match a pattern, in the order the
// file system returns them (no sorting).
//
// Patterns and names are GBK. "*" stands for any run of characters and "?"
// for one character; ASCII letters match without regard to case, so "*.ini"
// finds abc.INI too. Folders are not listed. The file names on disk are
// UTF-8 on Linux and UTF-16 on Windows; a name with no GBK form cannot be
// expressed in the program and is left out. The matching is the same on both
// (on Windows the names are matched here, not by the system, which would
// also match short 8.3 names).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::platform {

// Names (GBK, without the folder) of the files of `folder` that match
// `pattern`; empty when the folder is missing or unreadable.
std::vector<std::string> FindFiles(const std::filesystem::path& folder, std::string_view pattern);

// True when GBK `name` matches GBK `pattern` in the way FindFiles matches.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace kelvane::platform
