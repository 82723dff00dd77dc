#include "app/run_directory.h"

#include <system_error>

namespace kelvane::app {

std::filesystem::path RunDirectory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return std::filesystem::current_path(error);
    return exe.parent_path();
}

}  // namespace kelvane::app
