#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "unit/test_files.h"

namespace kelvane::testing {

void SetFileMode(const std::filesystem::path& file, unsigned mode) {
    if (::chmod(file.c_str(), mode) != 0) throw std::runtime_error("chmod " + file.string());
}

bool CanMakeOwnerOnlyFiles() {
    return true;
}

bool GiveToAnotherUser(const std::filesystem::path& file) {
    constexpr uid_t kNobody = 65534;
    return ::geteuid() == 0 && ::chown(file.c_str(), kNobody, kNobody) == 0;
}

std::string PermissionText(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return "missing";
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return text;
}

}  // namespace kelvane::testing
