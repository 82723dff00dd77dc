// The pattern the backends' test windows are painted with, and the check
// that a capture shows it. It changes along both axes, so a picture turned
// upside down or shifted does not match.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/capture_buffer.h"

namespace kelvane::testing {

// The pattern's colour at client (x, y): blue, green, red.
inline std::uint8_t PatternBlue(int x, int y) {
    return static_cast<std::uint8_t>(x * 3 + y);
}
inline std::uint8_t PatternGreen(int, int y) {
    return static_cast<std::uint8_t>(y * 5);
}
inline std::uint8_t PatternRed(int x, int y) {
    return static_cast<std::uint8_t>(x + y * 7);
}

// Every pixel of `picture` is the pattern's, starting at client (x1, y1).
inline ::testing::AssertionResult ShowsPattern(const engine::CaptureBuffer& picture, int x1,
                                               int y1) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.Pixel(x, y);
            const int cx = x1 + x;
            const int cy = y1 + y;
            if (p[0] != PatternBlue(cx, cy) || p[1] != PatternGreen(cx, cy) ||
                p[2] != PatternRed(cx, cy)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << cx << ", " << cy << ") is " << int(p[0]) << "," << int(p[1])
                       << "," << int(p[2]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kelvane::testing
