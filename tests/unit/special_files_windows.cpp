#include "unit/special_files.h"

namespace kelvane::testing {

bool MakeFifo(const std::filesystem::path&) {
    return false;
}

std::filesystem::path EndlessDevice() {
    return {};
}

}  // namespace kelvane::testing
