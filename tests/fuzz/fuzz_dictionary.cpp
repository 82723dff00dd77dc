// Dictionary files from outside: deciphering, parsing, and a recognition
// over a fixed picture with whatever entries survive.
//
// Input: byte 0 = key length (mod 17) and mode bits, then the key, then the
// file. Bit 7 of byte 0 puts the cipher marker in front of the file so that
// deciphering always runs; bit 6 picks fuzzy matching.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/dictionary.h"
#include "engine/recognition.h"

using namespace kelvane::engine;

namespace {

CaptureBuffer FixedPicture() {
    constexpr int kWidth = 48;
    constexpr int kHeight = 20;
    CaptureBuffer picture;
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t value =
                ((x * 7 + y * 3) % 5 < 2 || (x / 6 + y / 5) % 3 == 0) ? 255 : 0;
            for (int c = 0; c < 3; ++c) pixels[(y * kWidth + x) * 3 + c] = value;
        }
    }
    picture.Hold(std::move(pixels), kWidth, kHeight);
    return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned char mode = static_cast<unsigned char>(input[0]);
    const std::size_t keyLength = std::min<std::size_t>(mode % 17, size - 1);
    const std::string_view key = input.substr(1, keyLength);
    std::string file(input.substr(1 + keyLength));
    if (mode & 0x80) file = std::string(kCipherMarker) + file;

    const std::string text = DecipherDictionary(file, key);
    if (!key.empty() && DecipherDictionary(EncipherDictionary(text, key), key) != text)
        std::abort();

    const GlyphList entries = ParseDictionary(text);
    for (const GlyphEntry& e : entries) {
        if (e.bitmap.size() != static_cast<std::size_t>(e.bitmapWidth) * e.bitmapHeight ||
            e.leftPad + e.bitmapWidth > e.outerWidth || e.bitmapHeight > e.outerHeight) {
            std::abort();
        }
    }

    DictionarySlot slot;
    LoadDictionaryText(slot, text.substr(0, text.find('\0')));
    CaptureBuffer picture = FixedPicture();
    std::vector<GlyphRecord> glyphs;
    const float similarity = (mode & 0x40) ? 0.95f : 0.0f;
    RecognizePicture(slot, picture, "#128", similarity, "\n", 0, &glyphs);
    if (glyphs.size() > static_cast<std::size_t>(kMaxGlyphs)) std::abort();
    return 0;
}
