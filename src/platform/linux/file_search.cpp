#include "platform/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "text/gbk.h"

namespace kelvane::platform {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::vector<std::string> FindFiles(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return names;
    const int folderFd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view onDisk = entry->d_name;
        if (onDisk == "." || onDisk == "..") continue;
        std::string name;
        if (!text::Utf8ToGbk(onDisk, name) || !MatchesWildcard(name, pattern)) continue;
        struct stat info {};
        // Follows links, as the system's search reports what a link points at.
        if (::fstatat(folderFd, entry->d_name, &info, 0) != 0 || S_ISDIR(info.st_mode)) continue;
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace kelvane::platform
