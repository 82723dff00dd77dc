#include "ocr/png_io.h"

#include <cstdint>
#include <string_view>
#include <system_error>

#include "platform/files.h"

namespace kelvane::ocr {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

std::uint32_t BigEndian(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// Critical chunks (an upper-case first letter) are all kept, so that a
// decoder refuses the ones it does not know; of the ancillary ones only
// those that change the pixels.
bool MakesThePicture(std::string_view type) {
    if ((static_cast<unsigned char>(type[0]) & 0x20) == 0) return true;
    for (const std::string_view kept : {"tRNS", "gAMA", "cHRM", "sRGB", "sBIT"}) {
        if (type == kept) return true;
    }
    return false;
}

}  // namespace

bool ReadPngBytes(const std::string& path, std::string& bytes, std::string& error) {
    const auto refuse = [&](const std::string& reason) {
        error = "cannot read picture " + path + ": " + reason;
        return false;
    };
    std::string file;
    std::error_code reason;
    switch (platform::ReadRegularFile(platform::PathFromUtf8(path), kMaxPictureFileBytes, file,
                                      reason)) {
        case platform::FileRead::kRead:
            break;
        case platform::FileRead::kMissing:
            return refuse("no such file");
        case platform::FileRead::kNotRegular:
            return refuse("not a regular file");
        case platform::FileRead::kTooLarge:
            return refuse("larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB");
        case platform::FileRead::kFailed:
            return refuse(reason.message());
    }
    const std::string_view all = file;
    if (!all.starts_with(kSignature)) return refuse("not a PNG file");
    std::string kept(kSignature);
    std::size_t pos = kSignature.size();
    // A file that ends inside a chunk header is left to the decoder, which
    // says it is cut short; what follows the end chunk is dropped.
    while (all.size() - pos >= 12) {
        const std::uint32_t length = BigEndian(all.substr(pos, 4));
        const std::string_view type = all.substr(pos + 4, 4);
        if (length > all.size() - pos - 12) return refuse("cut short or damaged");
        const std::size_t chunkSize = 12 + static_cast<std::size_t>(length);
        if (MakesThePicture(type)) kept.append(all.substr(pos, chunkSize));
        pos += chunkSize;
        if (type == "IEND") break;
    }
    bytes = std::move(kept);
    return true;
}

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
