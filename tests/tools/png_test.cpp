// PNG files to and from blue-green-red pictures, the same on every system:
// libpng on Linux, the system's imaging component on Windows.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelvane::ocr
