#include "ocr/png_io.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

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

void AppendBigEndian(std::string& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift));
}

void AppendChunk(std::string& bytes, std::string_view type, std::string_view data) {
    AppendBigEndian(bytes, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = bytes.size();
    bytes.append(type);
    bytes.append(data);
    const auto* typed = reinterpret_cast<const Bytef*>(bytes.data() + start);
    AppendBigEndian(bytes, static_cast<std::uint32_t>(
                               crc32(0, typed, static_cast<uInt>(bytes.size() - start))));
}

// The filtered scanlines of a picture (a filter byte, then the row), over
// the seven passes of an interlaced one; 0 for a header no decoder takes.
std::uint64_t ScanlineBytes(std::uint32_t width, std::uint32_t height, int depth, int colourType,
                            int interlace) {
    int channels = 0;
    switch (colourType) {
        case 0:
            channels = 1;
            break;
        case 2:
            channels = 3;
            break;
        case 3:
            channels = 1;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            return 0;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return 0;
    const std::uint64_t bits = static_cast<std::uint64_t>(channels) * depth;
    const auto rows = [&](std::uint64_t w, std::uint64_t h) {
        return w == 0 || h == 0 ? 0 : h * (1 + (w * bits + 7) / 8);
    };
    if (interlace == 0) return rows(width, height);
    if (interlace != 1) return 0;
    // Adam7: each pass's first column and row, and its steps.
    constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const auto& pass : kPass) {
        const auto count = [](std::uint64_t size, int first, int step) {
            return size > static_cast<std::uint64_t>(first) ? (size - first + step - 1) / step : 0;
        };
        total += rows(count(width, pass[0], pass[2]), count(height, pass[1], pass[3]));
    }
    return total;
}

// Deflate's worst case: fixed codes of nine bits for every byte, and a few
// bytes of framing.
std::uint64_t MostCompressedBytes(std::uint64_t scanlineBytes) {
    return scanlineBytes + scanlineBytes / 8 + 1024;
}

// A zlib stream of stored blocks holding `raw`: what a decoder inflates
// from it is a copy of it, and it ends where `raw` ends.
std::string StoredStream(const std::vector<unsigned char>& raw) {
    std::string stream("\x78\x01", 2);
    constexpr std::size_t kBlock = 65535;
    std::size_t pos = 0;
    do {
        const std::size_t size = std::min(kBlock, raw.size() - pos);
        const bool last = pos + size == raw.size();
        stream.push_back(last ? 1 : 0);
        stream.push_back(static_cast<char>(size & 0xFF));
        stream.push_back(static_cast<char>(size >> 8));
        stream.push_back(static_cast<char>(~size & 0xFF));
        stream.push_back(static_cast<char>((~size >> 8) & 0xFF));
        stream.append(reinterpret_cast<const char*>(raw.data()) + pos, size);
        pos += size;
    } while (pos < raw.size());
    AppendBigEndian(stream, static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0), raw.data(),
                                                               static_cast<uInt>(raw.size()))));
    return stream;
}

// Inflates `compressed` up to `size` bytes and no further: data that goes
// on past the picture is never inflated. False when the stream is damaged
// or ends before the picture does.
bool InflatePicture(const std::string& compressed, std::vector<unsigned char>& raw,
                    std::size_t& inflated) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = raw.data();
    stream.avail_out = static_cast<uInt>(raw.size());
    int status = Z_OK;
    while (stream.avail_out > 0 && status == Z_OK) status = inflate(&stream, Z_NO_FLUSH);
    inflated = stream.total_out;
    inflateEnd(&stream);
    return stream.avail_out == 0 && (status == Z_OK || status == Z_STREAM_END);
}

}  // namespace

bool ReadPngBytes(const std::string& path, std::string& bytes, std::string& error,
                  std::size_t* inflatedBytes) {
    if (inflatedBytes != nullptr) *inflatedBytes = 0;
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
    // The picture data of every IDAT chunk, and where in `kept` it goes.
    std::string compressed;
    std::size_t dataAt = std::string::npos;
    std::uint64_t scanlineBytes = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A file that ends inside a chunk header is left to the decoder, which
    // says it is cut short; what follows the end chunk is dropped.
    while (all.size() - pos >= 12) {
        const std::uint32_t length = BigEndian(all.substr(pos, 4));
        const std::string_view type = all.substr(pos + 4, 4);
        if (length > all.size() - pos - 12) return refuse("cut short or damaged");
        const std::size_t chunkSize = 12 + static_cast<std::size_t>(length);
        const std::string_view data = all.substr(pos + 8, length);
        if (pos == kSignature.size() && type == "IHDR" && length == 13) {
            width = BigEndian(data.substr(0, 4));
            height = BigEndian(data.substr(4, 4));
            if (!CheckPictureSize(path, width, height, error)) return false;
            scanlineBytes = ScanlineBytes(width, height, static_cast<unsigned char>(data[8]),
                                          static_cast<unsigned char>(data[9]),
                                          static_cast<unsigned char>(data[12]));
        }
        if (type == "IDAT" && scanlineBytes != 0) {
            if (dataAt == std::string::npos) dataAt = kept.size();
            if (compressed.size() + length > MostCompressedBytes(scanlineBytes)) {
                return refuse("its picture data is larger than a " + std::to_string(width) + " x " +
                              std::to_string(height) + " picture can need");
            }
            compressed.append(data);
        } else if (MakesThePicture(type)) {
            kept.append(all.substr(pos, chunkSize));
        }
        pos += chunkSize;
        if (type == "IEND") break;
    }
    if (dataAt != std::string::npos) {
        // The decoder is handed the picture's scanlines alone, stored: what
        // followed them in the file is never inflated, by us or by it.
        std::vector<unsigned char> raw(static_cast<std::size_t>(scanlineBytes));
        std::size_t inflated = 0;
        const bool whole = InflatePicture(compressed, raw, inflated);
        if (inflatedBytes != nullptr) *inflatedBytes = inflated;
        if (!whole) return refuse("its picture data is cut short or damaged");
        const std::string stream = StoredStream(raw);
        std::string chunks;
        constexpr std::size_t kChunkData = 1u << 20;
        for (std::size_t at = 0; at < stream.size(); at += kChunkData) {
            AppendChunk(chunks, "IDAT", std::string_view(stream).substr(at, kChunkData));
        }
        kept.insert(dataAt, chunks);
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
