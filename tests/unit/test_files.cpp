#include "unit/test_files.h"

#include <random>
#include <stdexcept>

namespace kelvane::testing {

std::filesystem::path MakeTempFolder(const std::string& prefix) {
    std::random_device seed;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / (prefix + std::to_string(seed()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) return candidate;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

}  // namespace kelvane::testing
