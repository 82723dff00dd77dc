// The engine's picture holder: at most one captured picture, 3 bytes per
// pixel in the order blue, green, red, rows top to bottom without gaps. The
// pixel at (x, y) starts at byte (y * width + x) * 3. The grey flag says the
// picture has been turned to grey (byte 0 of each pixel) and is cleared
// whenever the picture is dropped.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvane::engine {

struct CaptureBuffer {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    bool grey = false;

    bool Empty() const { return pixels.empty(); }
    int Size() const { return width * height * 3; }
    std::uint8_t* Pixel(int x, int y) {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    const std::uint8_t* Pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }

    // Takes a picture; any held one is dropped first.
    void Hold(std::vector<std::uint8_t> bgr, int pictureWidth, int pictureHeight) {
        pixels = std::move(bgr);
        width = pictureWidth;
        height = pictureHeight;
        grey = false;
    }
    // ReleasePicture: drops the held picture and frees its memory.
    void Release() {
        std::vector<std::uint8_t>().swap(pixels);
        width = 0;
        height = 0;
        grey = false;
    }
};

}  // namespace kelvane::engine
