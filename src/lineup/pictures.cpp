#include <fstream>
#include <iterator>
#include <system_error>

#include "lineup/file_names.h"
#include "lineup/lineup.h"
#include "platform/file_search.h"
#include "platform/files.h"
#include "text/gbk.h"

namespace kelvane::lineup {

namespace {

const char* FolderName(PictureFolder folder) {
    switch (folder) {
        case PictureFolder::kHero:
            return "hero";
        case PictureFolder::kEquipment:
            return "equipment";
        case PictureFolder::kNone:
            break;
    }
    return nullptr;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal but for the case of ASCII letters; trail bytes compare exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t pos = 0; pos < a.size();) {
        const std::size_t length = text::CharLength(a, pos);
        if (length == 2 ? a.compare(pos, 2, b.substr(pos, 2)) != 0
                        : AsciiLower(a[pos]) != AsciiLower(b[pos])) {
            return false;
        }
        pos += length;
    }
    return true;
}

}  // namespace

std::filesystem::path PicturePath(const std::filesystem::path& runDirectory, PictureFolder folder,
                                  std::string_view name) {
    const char* folderName = FolderName(folder);
    // Names come from the store as well as from our own folders: one that
    // would reach outside the folder gets no picture.
    const std::optional<std::string> fileName = FileNameInFolder(name);
    if (folderName == nullptr || !fileName) return {};
    const std::filesystem::path folderPath = runDirectory / folderName;
    std::filesystem::path exact = folderPath / platform::PathFromUtf8(*fileName + ".png");
    std::error_code error;
    if (std::filesystem::exists(exact, error)) return exact;
    // The choosers list "*.png" without regard to case, as the search does:
    // find such a file under the name it has on disk.
    const std::string wanted = std::string(name) + ".png";
    for (const std::string& file : platform::FindFiles(folderPath, "*.png")) {
        std::string utf8;
        if (SameNameIgnoringCase(file, wanted) && text::GbkToUtf8(file, utf8)) {
            return folderPath / platform::PathFromUtf8(utf8);
        }
    }
    return exact;
}

std::string PictureBytes(const std::filesystem::path& runDirectory, PictureFolder folder,
                         std::string_view name) {
    const std::filesystem::path path = PicturePath(runDirectory, folder, name);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return {};
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return {};
    return bytes;
}

std::vector<std::string> ListPictureNames(const std::filesystem::path& runDirectory,
                                          PictureFolder folder) {
    std::vector<std::string> names;
    const char* folderName = FolderName(folder);
    if (folderName == nullptr) return names;
    for (std::string& file : platform::FindFiles(runDirectory / folderName, "*.png")) {
        file.resize(file.size() - 4);  // ".png" in any letter case
        if (!file.empty()) names.push_back(std::move(file));
    }
    return names;
}

}  // namespace kelvane::lineup
