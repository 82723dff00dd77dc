#include "ocr/png_io.h"

#include <png.h>

#include <cstring>

namespace kelvane::ocr {

namespace {

// png_image holds libpng's read state until png_image_free.
struct PngImage {
    png_image image;
    PngImage() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

bool ReadPng(const std::string& path, BgrPicture& picture, std::string& error) {
    std::string bytes;
    if (!ReadPngBytes(path, bytes, error)) return false;
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) {
        error = "cannot read picture " + path + ": " + png.image.message;
        return false;
    }
    if (!CheckPictureSize(path, png.image.width, png.image.height, error)) return false;
    png.image.format = PNG_FORMAT_BGR;
    BgrPicture decoded;
    decoded.width = static_cast<int>(png.image.width);
    decoded.height = static_cast<int>(png.image.height);
    decoded.pixels.resize(PNG_IMAGE_SIZE(png.image));
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&png.image, &black, decoded.pixels.data(), 0, nullptr)) {
        error = "cannot decode picture " + path + ": " + png.image.message;
        return false;
    }
    picture = std::move(decoded);
    return true;
}

bool WritePng(const std::string& path, const BgrPicture& picture, std::string& error) {
    if (!CheckPictureToWrite(path, picture, error)) return false;
    PngImage png;
    png.image.width = static_cast<png_uint_32>(picture.width);
    png.image.height = static_cast<png_uint_32>(picture.height);
    png.image.format = PNG_FORMAT_BGR;
    if (!png_image_write_to_file(&png.image, path.c_str(), 0, picture.pixels.data(), 0, nullptr)) {
        error = "cannot write picture " + path + ": " + png.image.message;
        return false;
    }
    return true;
}

}  // namespace kelvane::ocr
