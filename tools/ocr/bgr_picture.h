// A picture as the tools pass it around: width x height pixels, 3 bytes each
// in the order blue, green, red, rows top to bottom without gaps, the layout
// of the engine's CaptureBuffer and of the screen copies.
#pragma once

#include <cstddef>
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
        for (std::size_t i = 0; i < picture.pixels.size(); i += 3) {
            picture.pixels[i] = colour.blue;
            picture.pixels[i + 1] = colour.green;
            picture.pixels[i + 2] = colour.red;
        }
        return picture;
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint8_t* Pixel(int x, int y) {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    const std::uint8_t* Pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    void Set(int x, int y, Bgr colour) {
        std::uint8_t* p = Pixel(x, y);
        p[0] = colour.blue;
        p[1] = colour.green;
        p[2] = colour.red;
    }
};

}  // namespace kelvane::ocr
