#include <gtest/gtest.h>

#include <algorithm>

#include "lineup/lineup.h"
#include "text/gbk.h"
#include "unit/lineup/run_folder.h"
#include "unit/special_files.h"
#include "unit/test_files.h"

namespace {

using kelvane::lineup::LineupRecord;
using kelvane::lineup::ReadLocalLineup;
using kelvane::lineup::SaveLocalLineup;
using kelvane::text::Gbk;

const std::string kSaved = Gbk("写入本地配置成功，重启助手载入");
const std::string kEmptyName = Gbk("写入本地配置失败，阵容名称不可为空");
const std::string kBadName = Gbk("写入本地配置失败，阵容名称不可含路径或特殊字符");
const std::string kWriteFailed = Gbk("写入本地配置失败，无法写入本地阵容文件");
const std::string kBadValue = Gbk("写入本地配置失败，英雄或装备名称含有“|*”、无法保存的字符或过长");

// Chooser values in the add panel's order: 主C, 副C, 挂件1号..6号, 主C1..3, 副C1..3.
std::array<std::string, 14> PanelValues() {
    const char* const utf8[14] = {"紫电", "赤焰",     "青岚", "", "墨鸦",   "石卫",   "柳笛",
                                  "铁牛", "暴风之剑", "拳套", "", "锁子甲", "金铲铲", "巨人腰带"};
    std::array<std::string, 14> values;
    for (int i = 0; i < 14; ++i) values[i] = Gbk(utf8[i]);
    return values;
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(kelvane::platform::PathToUtf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LocalSaveTest, SavedLineUpReadsBackFieldByField) {
    RunFolder run;  // no lib/ yet: it is made
    const auto outcome = SaveLocalLineup(run.path(), Gbk("我的阵容"), PanelValues());
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(outcome.message, kSaved);

    const auto file = run.Path("lib/我的阵容.ini");  // UTF-8 (UTF-16 on Windows) on disk
    const std::string bytes = RunFolder::Read(file);
    EXPECT_NE(bytes.find(Gbk("[本地阵容]")), std::string::npos);    // GBK inside
    EXPECT_NE(bytes.find(Gbk("挂件2号=\r\n")), std::string::npos);  // no selection: empty
    EXPECT_EQ(Entries(run.path() / "lib"), (std::vector<std::string>{"我的阵容.ini"}));

    EXPECT_EQ(ReadLocalLineup(file).ToText(),
              Gbk("我的阵容|*紫电|*赤焰|*暴风之剑|*拳套|*|*锁子甲|*金铲铲|*巨人腰带|*"
                  "青岚|*|*墨鸦|*石卫|*柳笛|*铁牛|*-|*-"));
}

TEST(LocalSaveTest, OverwritingKeepsOtherKeysAndSections) {
    RunFolder run;
    const auto file = run.Write("lib/旧阵容.ini", Gbk("; 手写的说明\r\n[本地阵容]\r\n主C=夜枭\r\n"
                                                      "备注=别动我\r\n[其他]\r\n主C=保留\r\n"));
    kelvane::testing::SetFileMode(file, 0640);
    const std::string permissions = kelvane::testing::PermissionText(file);
    const auto outcome = SaveLocalLineup(run.path(), Gbk("旧阵容"), PanelValues());
    ASSERT_TRUE(outcome.saved);

    const std::string bytes = RunFolder::Read(file);
    EXPECT_EQ(bytes.rfind(Gbk("; 手写的说明\r\n[本地阵容]\r\n主C=紫电\r\n备注=别动我\r\n"), 0), 0u)
        << kelvane::text::Utf8(bytes);
    EXPECT_NE(bytes.find(Gbk("[其他]\r\n主C=保留\r\n")), std::string::npos);
    EXPECT_EQ(ReadLocalLineup(file).Field(2), Gbk("紫电"));
    EXPECT_EQ(kelvane::testing::PermissionText(file), permissions);
}

TEST(LocalSaveTest, NamesThatAreEmptyOrLeaveLibAreRefusedAndNothingIsWritten) {
    const struct {
        std::string name;
        const std::string& message;
    } cases[] = {
        {"", kEmptyName},
        {"a/b", kBadName},
        {"../escape", kBadName},
        {"..", kBadName},
        {".", kBadName},
        {"/tmp/abs", kBadName},
        {"..\\up", kBadName},
        {"C:x", kBadName},
        {"a|*b", kBadName},  // would also break the line-up's text form
        {"a?b", kBadName},
        {"line\nbreak", kBadName},
        {std::string("nul\0byte", 8), kBadName},
        {"\x81", kBadName},  // a lone lead byte: no file name can hold it
    };
    for (const auto& c : cases) {
        RunFolder run;
        const auto outcome = SaveLocalLineup(run.path(), c.name, PanelValues());
        EXPECT_FALSE(outcome.saved) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
        EXPECT_TRUE(Entries(run.path()).empty()) << c.name;  // not even lib/
    }
}

TEST(LocalSaveTest, BlankNamesAndBackslashTrailBytesAreOrdinaryNames) {
    RunFolder run;
    EXPECT_TRUE(SaveLocalLineup(run.path(), "  ", PanelValues()).saved);
    // 癨 is B0 5C: its trail byte is "\" but it is one character.
    EXPECT_TRUE(SaveLocalLineup(run.path(), Gbk("癨"), PanelValues()).saved);
    EXPECT_EQ(Entries(run.path() / "lib"), (std::vector<std::string>{"  .ini", "癨.ini"}));
}

TEST(LocalSaveTest, FailedWritesAreReportedAndLeaveFilesAsTheyWere) {
    {  // lib/ cannot be made: a file holds its name
        RunFolder run;
        run.Write("lib", "a file");
        const auto outcome = SaveLocalLineup(run.path(), "x", PanelValues());
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.message, kWriteFailed);
        EXPECT_EQ(RunFolder::Read(run.path() / "lib"), "a file");
    }
    {  // a read-only line-up file
        RunFolder run;
        const auto file = run.Write("lib/x.ini", Gbk("[本地阵容]\r\n主C=夜枭\r\n"));
        kelvane::testing::SetFileMode(file, 0444);
        const auto outcome = SaveLocalLineup(run.path(), "x", PanelValues());
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.message, kWriteFailed);
        EXPECT_EQ(RunFolder::Read(file), Gbk("[本地阵容]\r\n主C=夜枭\r\n"));
        EXPECT_EQ(Entries(run.path() / "lib"), (std::vector<std::string>{"x.ini"}));
    }
    {  // a folder where the file would go
        RunFolder run;
        std::filesystem::create_directories(run.path() / "lib" / "x.ini");
        EXPECT_FALSE(SaveLocalLineup(run.path(), "x", PanelValues()).saved);
    }
    {  // a value the file cannot hold fails part-way: all or nothing
        RunFolder run;
        const auto file = run.Write("lib/x.ini", Gbk("[本地阵容]\r\n主C=夜枭\r\n"));
        auto values = PanelValues();
        values[13] = "two\nlines";
        const auto outcome = SaveLocalLineup(run.path(), "x", values);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.message, kWriteFailed);
        EXPECT_EQ(RunFolder::Read(file), Gbk("[本地阵容]\r\n主C=夜枭\r\n"));
        EXPECT_EQ(Entries(run.path() / "lib"), (std::vector<std::string>{"x.ini"}));
    }
    {  // a name too long for the file system
        RunFolder run;
        const auto outcome = SaveLocalLineup(run.path(), std::string(300, 'n'), PanelValues());
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.message, kWriteFailed);
        EXPECT_TRUE(Entries(run.path() / "lib").empty());
    }
}

TEST(LocalSaveTest, ValuesThatWouldNotReadBackAreRefusedAndNothingIsWritten) {
    const std::string values[] = {
        "A|*B",                   // would shift every later field of the text form
        Gbk("紫电") + "|*",       //
        "\x81",                   // an incomplete character
        Gbk("紫电") + "\xB0",     //
        "\xFF\xFF",               // no GBK character
        std::string(10240, 'a'),  // longer than a value is read
    };
    for (const std::string& bad : values) {
        RunFolder run;
        const auto file = run.Write("lib/x.ini", Gbk("[本地阵容]\r\n主C=夜枭\r\n"));
        auto panel = PanelValues();
        panel[5] = bad;
        const auto outcome = SaveLocalLineup(run.path(), "x", panel);
        EXPECT_FALSE(outcome.saved) << kelvane::text::Utf8(bad);
        EXPECT_EQ(outcome.message, kBadValue) << kelvane::text::Utf8(bad);
        EXPECT_EQ(RunFolder::Read(file), Gbk("[本地阵容]\r\n主C=夜枭\r\n"));
        EXPECT_EQ(Entries(run.path() / "lib"), (std::vector<std::string>{"x.ini"}));
    }
    // "|*" inside a double-byte character (皘 is B0 7C) is an ordinary value.
    RunFolder run;
    auto panel = PanelValues();
    panel[0] = Gbk("皘*");
    panel[1] = std::string(10239, 'a');
    ASSERT_TRUE(SaveLocalLineup(run.path(), "x", panel).saved);
    const LineupRecord record = ReadLocalLineup(run.Path("lib/x.ini"));
    EXPECT_EQ(record.Field(2), Gbk("皘*"));
    EXPECT_EQ(record.Field(3), std::string(10239, 'a'));
}

TEST(LocalSaveTest, ValuesWithBlanksOrQuotesAtTheirEndsReadBackAsSaved) {
    RunFolder run;
    auto panel = PanelValues();
    const std::string odd[] = {" " + Gbk("紫电"),
                               Gbk("赤焰") + "\t",
                               "\"" + Gbk("青岚") + "\"",
                               "'x'",
                               "\"",
                               "a=b;c",
                               "[x]",
                               ""};
    for (std::size_t i = 0; i < std::size(odd); ++i) panel[i] = odd[i];
    ASSERT_TRUE(SaveLocalLineup(run.path(), "x", panel).saved);
    const LineupRecord record = ReadLocalLineup(run.Path("lib/x.ini"));
    // Panel order 主C, 副C, 挂件1号..6号 is field 2, 3, 10..15.
    EXPECT_EQ(record.Field(2), odd[0]);
    EXPECT_EQ(record.Field(3), odd[1]);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(record.Field(8 + i), odd[i]) << i;
}

TEST(LocalSaveTest, SavingNeverWritesThroughALinkOutOfLib) {
    RunFolder run;
    const std::string outsideBytes = Gbk("[本地阵容]\r\n主C=夜枭\r\n");
    const auto outside = run.Write("outside.ini", outsideBytes);
    run.Write("lib/real.ini", outsideBytes);
    std::error_code linked;
    std::filesystem::create_symlink(outside, run.Path("lib/x.ini"), linked);
    if (linked) GTEST_SKIP() << "no symbolic links here: " << linked.message();
    std::filesystem::create_symlink("real.ini", run.Path("lib/alias.ini"));
    std::filesystem::create_symlink(run.Path("missing.ini"), run.Path("lib/dangling.ini"));

    for (const char* name : {"x", "dangling"}) {
        const auto outcome = SaveLocalLineup(run.path(), name, PanelValues());
        EXPECT_FALSE(outcome.saved) << name;
        EXPECT_EQ(outcome.message, kWriteFailed) << name;
    }
    EXPECT_EQ(RunFolder::Read(outside), outsideBytes);
    EXPECT_TRUE(std::filesystem::is_symlink(run.Path("lib/x.ini")));
    EXPECT_FALSE(std::filesystem::exists(run.Path("missing.ini")));

    // A link that stays in lib/ is followed, as before.
    ASSERT_TRUE(SaveLocalLineup(run.path(), "alias", PanelValues()).saved);
    EXPECT_TRUE(std::filesystem::is_symlink(run.Path("lib/alias.ini")));
    EXPECT_EQ(ReadLocalLineup(run.Path("lib/real.ini")).Field(2), Gbk("紫电"));

    // Where a FIFO or a device stands, nothing is opened or written.
    if (!kelvane::testing::MakeFifo(run.Path("lib/pipe.ini"))) return;
    std::filesystem::create_symlink(kelvane::testing::EndlessDevice(), run.Path("lib/zero.ini"));
    for (const char* name : {"pipe", "zero"}) {
        EXPECT_EQ(SaveLocalLineup(run.path(), name, PanelValues()).message, kWriteFailed) << name;
    }
}

TEST(LocalSaveTest, NamesUpToTheLongestFileNameCanBeSavedAgain) {
    // 251 bytes and ".ini" make the longest name a file system takes; the
    // file beside it that replaces it must fit as well. 83 Chinese
    // characters are 249 bytes of UTF-8 on disk.
    std::string chinese;
    for (int i = 0; i < 83; ++i) chinese += "紫";
    for (const std::string& name : {Gbk(chinese), std::string(251, 'n')}) {
        RunFolder run;
        const std::filesystem::path file =
            run.Write("lib/" + kelvane::text::Utf8(name) + ".ini", "");
        if (!std::filesystem::exists(file)) {
            // Windows counts the whole path, which this folder makes too long.
            GTEST_SKIP() << "no file of a " << name.size() << "-byte name in " << run.path();
        }
        std::filesystem::remove(file);
        auto values = PanelValues();
        ASSERT_TRUE(SaveLocalLineup(run.path(), name, values).saved) << name.size();
        values[0] = Gbk("夜枭");
        const auto again = SaveLocalLineup(run.path(), name, values);
        EXPECT_TRUE(again.saved) << name.size();
        const std::vector<std::string> files = Entries(run.path() / "lib");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(ReadLocalLineup(run.path() / "lib" / kelvane::platform::PathFromUtf8(files[0]))
                      .Field(2),
                  Gbk("夜枭"));
    }
}

TEST(LocalSaveTest, ALineUpTooLargeToReadBackIsNotSaved) {
    RunFolder run;
    std::array<std::string, 14> values;
    values.fill(std::string(5000, 'v'));  // 70,000 bytes of values: over 64 KiB
    const auto outcome = SaveLocalLineup(run.path(), "x", values);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message, kBadValue);
    EXPECT_TRUE(Entries(run.path() / "lib").empty());
}

}  // namespace
