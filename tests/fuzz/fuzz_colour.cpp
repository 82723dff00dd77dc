// Colour descriptions from outside: every form on a small picture, with
// and without invert.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/colour.h"

using namespace kelvane::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view colour(reinterpret_cast<const char*>(data), size);
    constexpr int kWidth = 19;
    constexpr int kHeight = 7;
    for (int invert = 0; invert < 2; ++invert) {
        CaptureBuffer picture;
        std::vector<std::uint8_t> pixels(kWidth * kHeight * 3);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
        picture.Hold(std::move(pixels), kWidth, kHeight);
        const ForegroundMask mask = Binarize(picture, colour, invert);
        if (mask.size() != static_cast<std::size_t>(kWidth * kHeight)) std::abort();
        for (const std::uint8_t cell : mask) {
            if (cell > 1) std::abort();
        }
    }
    ParseColourList(colour);
    ReadDecimal(colour);
    return 0;
}
