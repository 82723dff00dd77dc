// PNG files to and from blue-green-red pictures, the same on every system:
// libpng on Linux, the system's imaging component on Windows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>

#include "ocr/png_io.h"
#include "tools/tool_files.h"

namespace kelvane::ocr {
namespace {

using testing::TempFolder;

TEST(PngTest, WriteReadRoundTripKeepsEveryByte) {
    TempFolder folder;
    BgrPicture picture = BgrPicture::Filled(7, 5, {1, 2, 3});
    picture.Set(6, 4, {250, 0, 128});
    picture.Set(0, 0, {0, 255, 7});
    std::string error;
    ASSERT_TRUE(WritePng(folder.Path("p.png"), picture, error)) << error;
    BgrPicture back;
    ASSERT_TRUE(ReadPng(folder.Path("p.png"), back, error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.pixels, picture.pixels);
}

TEST(PngTest, HeldPictureIsReadAsBlueGreenRed) {
    BgrPicture picture;
    std::string error;
    ASSERT_TRUE(ReadPng(KELVANE_SOURCE_DIR "/tests/data/hand_glyphs.png", picture, error)) << error;
    ASSERT_EQ(picture.width, 48);
    ASSERT_EQ(picture.height, 34);
    const std::uint8_t* ink =
        picture.Pixel(4 + 3, 4);  // top of the vertical bar of the first glyph
    EXPECT_EQ((Bgr{ink[0], ink[1], ink[2]}), (Bgr{196, 238, 250}));
}

TEST(PngTest, BadFilesFailWithAReasonAndLeaveThePictureAlone) {
    TempFolder folder;
    testing::WriteBytes(folder.Path("corrupt.png"), "\x89PNG\r\n\x1a\nthis is not a picture");
    const std::string good = testing::ReadBytes(KELVANE_SOURCE_DIR "/tests/data/hand_glyphs.png");
    testing::WriteBytes(folder.Path("cut.png"), good.substr(0, good.size() / 2));
    testing::WriteBytes(folder.Path("text.png"), "hello");
    for (const std::string name : {"missing.png", "corrupt.png", "cut.png", "text.png"}) {
        BgrPicture picture = BgrPicture::Filled(2, 2, {9, 9, 9});
        std::string error;
        EXPECT_FALSE(ReadPng(folder.Path(name), picture, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(picture.width, 2) << name;
    }
    std::string error;
    EXPECT_FALSE(WritePng(folder.Path("empty.png"), BgrPicture{}, error));
}

// Alpha is composited onto black: opaque and clear pixels exactly, partly
// clear ones in linear light, where the two systems' arithmetic agrees to a
// few levels (tests/data/alpha.png: opaque, clear, alpha 128, alpha 64).
TEST(PngTest, AlphaIsCompositedOntoBlack) {
    BgrPicture picture;
    std::string error;
    ASSERT_TRUE(ReadPng(KELVANE_SOURCE_DIR "/tests/data/alpha.png", picture, error)) << error;
    ASSERT_EQ(picture.width, 4);
    ASSERT_EQ(picture.height, 1);
    EXPECT_EQ((Bgr{picture.pixels[0], picture.pixels[1], picture.pixels[2]}), (Bgr{50, 100, 200}));
    EXPECT_EQ((Bgr{picture.pixels[3], picture.pixels[4], picture.pixels[5]}), (Bgr{0, 0, 0}));
    // What libpng makes of the two partly clear pixels.
    const int partly[6] = {39, 74, 146, 50, 117, 21};
    for (int i = 0; i < 6; ++i) {
        EXPECT_LE(std::abs(picture.pixels[6 + i] - partly[i]), 6) << "byte " << 6 + i;
    }
}

// A PNG chunk with its length and CRC.
std::string Chunk(const std::string& type, const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : type + data) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    const auto bigEndian = [](std::uint32_t word) {
        std::string bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>(word >> shift));
        return bytes;
    };
    return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data + bigEndian(crc);
}

// Chunks that do not make the picture never reach the decoder: a picture
// carrying text, a profile and unknown chunks (here larger than libpng would
// hold in memory for one chunk) reads the same pixels; a chunk that claims
// more bytes than the file holds is refused before anything is decoded.
TEST(PngTest, OnlyTheChunksThatMakeThePictureAreDecoded) {
    TempFolder folder;
    BgrPicture picture = BgrPicture::Filled(3, 2, {10, 20, 30});
    picture.Set(2, 1, {200, 100, 0});
    std::string error;
    ASSERT_TRUE(WritePng(folder.Path("plain.png"), picture, error)) << error;
    const std::string plain = testing::ReadBytes(folder.Path("plain.png"));
    const std::size_t afterHeader = 8 + 25;
    const std::string extra =
        Chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(9u << 20, 'x')) +
        Chunk("zTXt", std::string("Title\0\0", 7) + "not deflate data") +
        Chunk("iCCP", std::string("p\0\0", 3) + "junk") + Chunk("ruSt", std::string(100, '\xFF'));
    testing::WriteBytes(folder.Path("chunky.png"),
                        plain.substr(0, afterHeader) + extra + plain.substr(afterHeader));
    BgrPicture back;
    ASSERT_TRUE(ReadPng(folder.Path("chunky.png"), back, error)) << error;
    EXPECT_EQ(back.pixels, picture.pixels);

    const std::string claims =
        plain.substr(0, afterHeader) + std::string("\x7F\xFF\xFF\xF0tEXtComment\0hello", 21);
    testing::WriteBytes(folder.Path("claims.png"), claims);
    EXPECT_FALSE(ReadPng(folder.Path("claims.png"), back, error));
    EXPECT_NE(error.find("cut short or damaged"), std::string::npos) << error;
}

// Picture data that goes on past the picture: a 512 x 512 picture whose
// compressed stream holds 256 MiB of zeros after its last row. The decoder
// reads the picture and nothing past it; what is inflated is the picture's
// scanlines alone (a filter byte and 3 x 512 bytes a row).
class PictureData : public ::testing::Test {
  protected:
    static constexpr int kSide = 512;
    static constexpr std::size_t kScanlines = kSide * (1 + 3 * kSide);
    TempFolder folder;
    BgrPicture picture = BgrPicture::Filled(kSide, kSide, {0, 0, 0});

    PictureData() {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                picture.Set(x, y,
                            {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                             static_cast<std::uint8_t>(x ^ y)});
            }
        }
    }

    // The picture's scanlines, then `extraMiB` MiB of zeros, in one stream.
    std::string Compressed(int extraMiB) const {
        std::string rows;
        for (int y = 0; y < kSide; ++y) {
            rows.push_back('\0');
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t* bgr = picture.Pixel(x, y);
                rows += {static_cast<char>(bgr[2]), static_cast<char>(bgr[1]),
                         static_cast<char>(bgr[0])};
            }
        }
        z_stream stream{};
        deflateInit(&stream, 9);
        std::string out;
        std::vector<unsigned char> buffer(1u << 20);
        const std::string zeros(1u << 20, '\0');
        const auto feed = [&](const std::string& in, int flush) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            stream.avail_in = static_cast<uInt>(in.size());
            do {
                stream.next_out = buffer.data();
                stream.avail_out = static_cast<uInt>(buffer.size());
                deflate(&stream, flush);
                out.append(reinterpret_cast<const char*>(buffer.data()),
                           buffer.size() - stream.avail_out);
            } while (stream.avail_out == 0 || stream.avail_in > 0);
        };
        feed(rows, extraMiB == 0 ? Z_FINISH : Z_NO_FLUSH);
        for (int i = 0; i < extraMiB; ++i) feed(zeros, i + 1 == extraMiB ? Z_FINISH : Z_NO_FLUSH);
        deflateEnd(&stream);
        return out;
    }

    // How many bytes the IDAT data of a PNG inflates to, to its end.
    static std::size_t InflatedSize(const std::string& png) {
        std::string data;
        for (std::size_t pos = 8; pos + 12 <= png.size();) {
            std::uint32_t length = 0;
            for (int i = 0; i < 4; ++i)
                length = length << 8 | static_cast<unsigned char>(png[pos + i]);
            if (png.compare(pos + 4, 4, "IDAT") == 0) data += png.substr(pos + 8, length);
            pos += 12 + length;
        }
        z_stream stream{};
        inflateInit(&stream);
        stream.next_in = reinterpret_cast<Bytef*>(data.data());
        stream.avail_in = static_cast<uInt>(data.size());
        std::vector<unsigned char> buffer(1u << 20);
        int status = Z_OK;
        while (status == Z_OK) {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            status = inflate(&stream, Z_NO_FLUSH);
        }
        inflateEnd(&stream);
        return stream.total_out;
    }

    // A PNG of the picture's header and the given picture data.
    std::string File(const std::string& compressed, int side = kSide) const {
        std::string header;
        for (const std::uint32_t word :
             {static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)}) {
            for (int shift = 24; shift >= 0; shift -= 8)
                header.push_back(static_cast<char>(word >> shift));
        }
        header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, not interlaced
        return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
               Chunk("IDAT", compressed) + Chunk("IEND", "");
    }
};

TEST_F(PictureData, DecodingStopsAtTheEndOfThePicture) {
    const std::string compressed = Compressed(256);
    ASSERT_GT(compressed.size(), 200'000u);
    testing::WriteBytes(folder.Path("long.png"), File(compressed));

    std::string bytes;
    std::string error;
    std::size_t inflated = 0;
    ASSERT_TRUE(ReadPngBytes(folder.Path("long.png"), bytes, error, &inflated)) << error;
    EXPECT_EQ(inflated, kScanlines);
    // What the decoder is handed inflates to the scanlines, and no more.
    EXPECT_EQ(InflatedSize(bytes), kScanlines);

    BgrPicture back;
    ASSERT_TRUE(ReadPng(folder.Path("long.png"), back, error)) << error;
    EXPECT_EQ(back.pixels, picture.pixels);
}

TEST_F(PictureData, BadPictureDataIsRefusedWithAReason) {
    const std::string whole = Compressed(0);
    struct Case {
        const char* name;
        std::string file;
        const char* reason;
    };
    const std::vector<Case> cases = {
        // 1 MiB of zeros compresses to about 1 KiB: more than 4 x 4 pixels can need.
        {"larger", File(Compressed(1), 4), "larger than a 4 x 4 picture can need"},
        {"short", File(whole.substr(0, whole.size() / 2)), "cut short or damaged"},
        {"damaged", File(std::string(whole.size(), '\x55')), "cut short or damaged"},
    };
    for (const Case& c : cases) {
        testing::WriteBytes(folder.Path(c.name), c.file);
        BgrPicture kept = BgrPicture::Filled(2, 2, {9, 9, 9});
        std::string error;
        EXPECT_FALSE(ReadPng(folder.Path(c.name), kept, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(kept.width, 2) << c.name;
    }
}

}  // namespace
}  // namespace kelvane::ocr
