#include "label/roster.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>

#include "glyphs/learning.h"
#include "lineup/lineup.h"
#include "platform/files.h"
#include "text/gbk.h"

namespace kelvane::label {

namespace {

// False, with the reason, for a name that cannot be a sample's text.
bool AddName(Roster& roster, std::set<std::string>& seen, std::string utf8, NameKind kind,
             const std::string& where, std::string& error) {
    std::string gbk;
    if (!text::Utf8ToGbk(utf8, gbk)) {
        error = where + ": the name '" + utf8 + "' is not GBK text";
        return false;
    }
    if (const std::string problem = glyphs::SampleTextProblem(gbk); !problem.empty()) {
        error = where + ": the name '" + utf8 + "': " + problem;
        return false;
    }
    if (seen.insert(utf8).second) roster.names.push_back({std::move(utf8), std::move(gbk), kind});
    return true;
}

}  // namespace

std::vector<const RosterName*> Roster::Of(NameKind kind) const {
    std::vector<const RosterName*> chosen;
    for (const RosterName& name : names) {
        if (name.kind == kind || name.kind == NameKind::kAny) chosen.push_back(&name);
    }
    return chosen;
}

std::vector<std::string> LevelTexts() {
    std::vector<std::string> levels;
    for (int level = 3; level <= 9; ++level) levels.push_back(std::to_string(level) + "级");
    return levels;
}

bool LoadRoster(const std::string& path, Roster& roster, std::string& error) {
    roster = {};
    std::set<std::string> seen;
    const std::filesystem::path file = platform::PathFromUtf8(path);
    std::error_code code;
    if (std::filesystem::is_directory(file, code)) {
        if (!std::filesystem::is_directory(file / "hero", code) &&
            !std::filesystem::is_directory(file / "equipment", code)) {
            error = path + " holds neither hero/ nor equipment/";
            return false;
        }
        for (const auto& [folder, kind] :
             {std::pair{lineup::PictureFolder::kHero, NameKind::kChampion},
              std::pair{lineup::PictureFolder::kEquipment, NameKind::kItem}}) {
            for (const std::string& gbk : lineup::ListPictureNames(file, folder)) {
                std::string utf8;
                // A file name that is no text of the game is not offered.
                if (!text::GbkToUtf8(gbk, utf8) || !glyphs::SampleTextProblem(gbk).empty()) {
                    continue;
                }
                if (!AddName(roster, seen, utf8, kind, path, error)) return false;
            }
        }
        if (roster.names.empty()) {
            error = path + ": hero/ and equipment/ name nothing";
            return false;
        }
        for (std::string level : LevelTexts()) {
            if (!AddName(roster, seen, std::move(level), NameKind::kLevel, path, error))
                return false;
        }
        return true;
    }

    std::string bytes;
    switch (platform::ReadRegularFile(file, kMaxRosterFileBytes, bytes, code)) {
        case platform::FileRead::kRead:
            break;
        case platform::FileRead::kMissing:
            error = "cannot read " + path + ": no such file";
            return false;
        case platform::FileRead::kNotRegular:
            error = path + " is neither a run directory nor a regular file";
            return false;
        case platform::FileRead::kTooLarge:
            error = path + " is larger than " + std::to_string(kMaxRosterFileBytes >> 20) + " MiB";
            return false;
        case platform::FileRead::kFailed:
            error = "cannot read " + path + ": " + code.message();
            return false;
    }
    std::istringstream lines(bytes);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        std::istringstream words(line);
        std::string name;
        if (!(words >> name) || name.starts_with('#')) continue;
        if (!AddName(roster, seen, name, NameKind::kAny, path + " line " + std::to_string(number),
                     error)) {
            return false;
        }
    }
    if (roster.names.empty()) {
        error = path + " names nothing";
        return false;
    }
    return true;
}

}  // namespace kelvane::label
