#include "app/run_directory.h"

#include <system_error>

#include "platform/program.h"

namespace kelvane::app {

std::filesystem::path RunDirectory() {
    const std::filesystem::path exe = platform::ProgramFile();
    std::error_code error;
    if (exe.empty()) return std::filesystem::current_path(error);
    return exe.parent_path();
}

}  // namespace kelvane::app
