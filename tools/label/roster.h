// The names a picture may show: the texts the overlay looks for. From a
// run directory, the champions of hero/*.png (read on the shop cards), the
// items of equipment/*.png (the item name) and the levels "3级".."9级"; or
// from a text file of names, one a line, which may stand anywhere.
#pragma once

#include <string>
#include <vector>

namespace kelvane::label {

enum class NameKind { kNone = 0, kChampion, kItem, kLevel, kAny };

struct RosterName {
    std::string utf8;
    std::string gbk;
    NameKind kind = NameKind::kNone;
};

struct Roster {
    std::vector<RosterName> names;
    // The names of one kind, and those that may stand anywhere.
    std::vector<const RosterName*> Of(NameKind kind) const;
};

// Roster files larger than this are not read.
inline constexpr std::size_t kMaxRosterFileBytes = 1u << 20;

// A run directory (a folder holding hero/ or equipment/) or a text file of
// names: the first word of each line, "#" lines and blank lines skipped, so
// that a roster with costs after the names reads too. UTF-8. False, with a
// one-line reason, when it cannot be read, a name is not GBK or holds what a
// sample's text may not, or it holds no name.
bool LoadRoster(const std::string& path, Roster& roster, std::string& error);

// "3级" .. "9级", UTF-8.
std::vector<std::string> LevelTexts();

}  // namespace kelvane::label
