// PNG files to and from blue-green-red pictures, the same on every system:
// libpng on Linux, the system's imaging component on Windows.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelvane::ocr
