// A picture as the tools pass it around: width x height pixels, 3 bytes each
// in the order blue, green, red, rows top to bottom without gaps, the layout
// of the engine's CaptureBuffer and of the screen copies.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <vector>

namespace kelvane::ocr {

struct Bgr {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

struct BgrPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    static BgrPicture Filled(int pictureWidth, int pictureHeight, Bgr colour) {
        BgrPicture picture;
        picture.width = pictureWidth;
        picture.height = pictureHeight;
        picture.pixels.resize(static_cast<std::size_t>(pictureWidth) * pictureHeight * 3);
        picture.FillRect(0, 0, pictureWidth - 1, pictureHeight - 1, colour);
        return picture;
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint8_t* Pixel(int x, int y) {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    const std::uint8_t* Pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    // Fills the rectangle's part inside the picture (right and bottom
    // included): its first row pixel by pixel, the others copied from it.
    void FillRect(int x1, int y1, int x2, int y2, Bgr colour) {
        x1 = std::max(x1, 0);
        y1 = std::max(y1, 0);
        x2 = std::min(x2, width - 1);
        y2 = std::min(y2, height - 1);
        if (x1 > x2 || y1 > y2) return;
        std::uint8_t* first = Pixel(x1, y1);
        for (int x = x1; x <= x2; ++x) Set(x, y1, colour);
        const std::size_t rowBytes = static_cast<std::size_t>(x2 - x1 + 1) * 3;
        for (int y = y1 + 1; y <= y2; ++y) std::memcpy(Pixel(x1, y), first, rowBytes);
    }
    void Set(int x, int y, Bgr colour) {
        std::uint8_t* p = Pixel(x, y);
        p[0] = colour.blue;
        p[1] = colour.green;
        p[2] = colour.red;
    }
};

}  // namespace kelvane::ocr
