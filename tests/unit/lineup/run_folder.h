// A throwaway run directory under the system's temporary folder, with
// helpers to lay out lib/, hero/ and equipment/ files. Paths are UTF-8.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "unit/test_files.h"

class RunFolder {
  public:
    RunFolder() : path_(kelvane::testing::MakeTempFolder("kelvane-lineup-")) {}
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        // Read-only files are made writable again first: on Windows the
        // attribute keeps a file from being removed.
        std::filesystem::recursive_directory_iterator entry(path_, ignored), end;
        for (; !ignored && entry != end; entry.increment(ignored)) {
            std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a UTF-8 relative name inside the folder.
    std::filesystem::path Path(const std::string& relative) const {
        return path_ / kelvane::platform::PathFromUtf8(relative);
    }

    // Writes `bytes` to the UTF-8 relative path, making its folders.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = Path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Entry names of a folder in the order the file system returns them.
    static std::vector<std::string> ListInOrder(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(kelvane::platform::PathToUtf8(entry.path().filename()));
        }
        return names;
    }

  private:
    std::filesystem::path path_;
};
