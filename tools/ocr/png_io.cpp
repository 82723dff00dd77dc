#include "ocr/png_io.h"

namespace kelvane::ocr {

bool CheckPictureSize(const std::string& path, unsigned long width, unsigned long height,
                      std::string& error) {
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        error = "picture " + path + " is " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels, outside 1.." + std::to_string(kMaxPictureSide);
        return false;
    }
    return true;
}

bool CheckPictureToWrite(const std::string& path, const BgrPicture& picture, std::string& error) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
        error = "cannot write an empty or inconsistent picture to " + path;
        return false;
    }
    return true;
}

}  // namespace kelvane::ocr
