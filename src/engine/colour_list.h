// The colour-list form as the binariser reads it: up to 16 hexadecimal
// digits give values far beyond a byte, so bounds are kept in 64 bits and
// compared with the channel bytes without being cut to 0..255.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvane::engine {

struct WideColourItem {
    std::int64_t red = 0;
    std::int64_t green = 0;
    std::int64_t blue = 0;
    std::int64_t redTolerance = 0;
    std::int64_t greenTolerance = 0;
    std::int64_t blueTolerance = 0;
};

// ParseColourList without clamping (the first kMaxColourItems items);
// parses under the process-wide lock.
std::vector<WideColourItem> ParseWideColourList(std::string_view text);

}  // namespace kelvane::engine
