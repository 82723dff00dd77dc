#include <fstream>
#include <iterator>
#include <system_error>

#include "lineup/file_names.h"
#include "lineup/lineup.h"
#include "platform/file_search.h"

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

}  // namespace

std::filesystem::path PicturePath(const std::filesystem::path& runDirectory, PictureFolder folder,
                                  std::string_view name) {
    const char* folderName = FolderName(folder);
    // Names come from the store as well as from our own folders: one that
    // would reach outside the folder gets no picture.
    const std::optional<std::string> fileName = FileNameInFolder(name);
    if (folderName == nullptr || !fileName) return {};
    return runDirectory / folderName / (*fileName + ".png");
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
