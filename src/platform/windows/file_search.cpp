#include "platform/file_search.h"

#include <windows.h>

#include "platform/files.h"
#include "text/gbk.h"

namespace kelvane::platform {

namespace {

struct FindCloser {
    HANDLE handle;
    ~FindCloser() { ::FindClose(handle); }
};

}  // namespace

std::vector<std::string> FindFiles(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const std::wstring all = (folder / L"*").wstring();
    const HANDLE handle = ::FindFirstFileW(all.c_str(), &entry);
    if (handle == INVALID_HANDLE_VALUE) return names;
    const FindCloser closer{handle};
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        std::string name;
        if (!text::Utf8ToGbk(PathToUtf8(entry.cFileName), name) || !MatchesWildcard(name, pattern)) {
            continue;
        }
        names.push_back(std::move(name));
    } while (::FindNextFileW(handle, &entry));
    return names;
}

}  // namespace kelvane::platform
