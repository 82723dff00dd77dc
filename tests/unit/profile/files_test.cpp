// Reading whole files as the platform offers it: regular files only, up to
// a size, and never waiting on a FIFO or reading a device without end.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/files.h"
#include "unit/special_files.h"
#include "unit/test_files.h"

namespace kelvane::platform {
namespace {

class ReadRegularFileTest : public ::testing::Test {
  protected:
    ReadRegularFileTest() : folder_(testing::MakeTempFolder("kelvane-files-")) {}
    ~ReadRegularFileTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path file = folder_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    FileRead Read(const std::filesystem::path& file, std::size_t maxBytes) {
        content_ = "left over";
        std::error_code error;
        return ReadRegularFile(file, maxBytes, content_, error);
    }

    std::filesystem::path folder_;
    std::string content_;
};

TEST_F(ReadRegularFileTest, RegularFilesAreReadUpToTheirLimit) {
    const std::string bytes("line\r\n\0\xFF", 8);
    const auto file = Write("a.txt", bytes);
    EXPECT_EQ(Read(file, 8), FileRead::kRead);
    EXPECT_EQ(content_, bytes);
    EXPECT_EQ(Read(Write("empty.txt", ""), 0), FileRead::kRead);
    EXPECT_EQ(content_, "");

    const struct {
        std::filesystem::path file;
        std::size_t maxBytes;
        FileRead result;
    } refused[] = {
        {file, 7, FileRead::kTooLarge},
        {folder_ / "missing.txt", 100, FileRead::kMissing},
        {folder_ / "missing" / "a.txt", 100, FileRead::kMissing},
        {folder_, 100, FileRead::kNotRegular},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Read(c.file, c.maxBytes), c.result) << c.file.string();
        EXPECT_EQ(content_, "") << c.file.string();
    }
}

TEST_F(ReadRegularFileTest, LargeFilesAreRefusedWithoutBeingRead) {
    // A sparse file of 1 GiB: refused by its size, not read up to the limit.
    const auto file = Write("large.bin", "");
    std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
    EXPECT_EQ(Read(file, 64u << 20), FileRead::kTooLarge);
    EXPECT_EQ(content_, "");
}

TEST_F(ReadRegularFileTest, FifosAndDevicesAreNeverRead) {
    const std::filesystem::path fifo = folder_ / "pipe";
    if (!testing::MakeFifo(fifo)) GTEST_SKIP() << "no FIFOs on this system";
    // Opened for reading, a FIFO without a writer would wait for good.
    EXPECT_EQ(Read(fifo, 100), FileRead::kNotRegular);
    const std::filesystem::path zero = folder_ / "zero";
    std::filesystem::create_symlink(testing::EndlessDevice(), zero);
    EXPECT_EQ(Read(zero, std::size_t{1} << 40), FileRead::kNotRegular);
    EXPECT_EQ(content_, "");
    // A link to a regular file is followed.
    std::filesystem::create_symlink(Write("target.txt", "x"), folder_ / "link");
    EXPECT_EQ(Read(folder_ / "link", 1), FileRead::kRead);
    EXPECT_EQ(content_, "x");
}

// A library that takes `char` file names (the store client's CA file) opens
// a file in a folder with a Chinese name under the name this gives.
TEST_F(ReadRegularFileTest, NarrowFileNamesOpenFilesInFoldersOfAnyName) {
    const std::filesystem::path folder = folder_ / PathFromUtf8("用户 ä");
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ca.pem";
    std::ofstream(file, std::ios::binary) << "pem";
    const std::string name = NarrowFileName(file);
    ASSERT_FALSE(name.empty());
    std::FILE* opened = std::fopen(name.c_str(), "rb");
    ASSERT_NE(opened, nullptr) << name;
    char bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, 3, opened), 3u);
    std::fclose(opened);
    EXPECT_STREQ(bytes, "pem");
}

}  // namespace
}  // namespace kelvane::platform
