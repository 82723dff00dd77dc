// PNG files from outside, as kelvane-ocr and the glyph studio read them:
// the file's chunks are sorted, its picture data inflated up to the end of
// the picture and no further, and the rest decoded. A picture that reads
// must hold three bytes a pixel of a size within the limits; one that does
// not must say why in one line.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ocr/png_io.h"

using namespace kelvane;

namespace {

// A file of this process's own that each input is written to.
const std::string& Path() {
    static const std::string path = [] {
        char pattern[] = "/tmp/fuzz_png.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        return std::string(pattern) + "/picture.png";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    ocr::BgrPicture picture;
    std::string error;
    if (ocr::ReadPng(Path(), picture, error)) {
        if (picture.width < 1 || picture.height < 1 || picture.width > ocr::kMaxPictureSide ||
            picture.height > ocr::kMaxPictureSide ||
            picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
            std::abort();
        }
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
