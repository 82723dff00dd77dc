#include <sys/stat.h>

#include "unit/special_files.h"

namespace kelvane::testing {

bool MakeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

std::filesystem::path EndlessDevice() {
    return "/dev/zero";
}

}  // namespace kelvane::testing
