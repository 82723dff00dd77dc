// Files for the tool tests: a throwaway folder and whole-file reads and
// writes. Paths are UTF-8 text, as the tools take them.
#pragma once

#include <string>

namespace kelvane::testing {

// A fresh folder under the system's temporary folder, removed with its
// contents at destruction.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace kelvane::testing
