#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "lineup/lineup.h"
#include "store/result_set.h"
#include "text/gbk.h"
#include "unit/lineup/run_folder.h"
#include "unit/special_files.h"

namespace {

using kelvane::lineup::LineupLibrary;
using kelvane::lineup::LineupRecord;
using kelvane::lineup::LoadLineupLibrary;
using kelvane::store::ResultSet;
using kelvane::text::Gbk;

// Stands in for the store: hands out a result built in memory, as the store
// client would after the line-up statement.
class FakeServer : public kelvane::lineup::LineupServer {
  public:
    explicit FakeServer(ResultSet result) : result_(std::move(result)) {}
    ResultSet SelectLineups() override {
        ++calls;
        return std::move(result_);
    }
    int calls = 0;

  private:
    ResultSet result_;
};

std::vector<std::string> GbkAll(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* s : utf8) out.push_back(Gbk(s));
    return out;
}

std::vector<std::string> Sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
}

// The library and what loading it wrote on standard error.
struct LoadedLibrary {
    LineupLibrary library;
    std::string errors;
};

LoadedLibrary LoadCapturingErrors(kelvane::lineup::LineupServer& server,
                                  const std::filesystem::path& run) {
    ::testing::internal::CaptureStderr();
    LineupLibrary library = LoadLineupLibrary(server, run);
    return {std::move(library), ::testing::internal::GetCapturedStderr()};
}

ResultSet::Row Row(std::initializer_list<std::optional<std::string>> values) {
    ResultSet::Row row;
    for (const auto& v : values) row.push_back(v ? std::optional(Gbk(*v)) : std::nullopt);
    return row;
}

// Two shared line-ups; the table has an extra column and lacks 投稿人, and the
// second row's main carry is NULL.
ResultSet TwoServerRows() {
    std::vector<std::string> columns =
        GbkAll({"id", "阵容名称", "主C", "副C", "主C1", "主C2", "主C3", "副C1", "副C2", "副C3",
                "挂件1", "挂件2", "挂件3", "挂件4", "挂件5", "挂件6", "点赞数量"});
    std::vector<ResultSet::Row> rows;
    rows.push_back(
        Row({"1", "刺客流", "夜枭", "霜刃", "暴风之剑", "拳套", "金铲铲", "反曲之弓", "锁子甲",
             "负极斗篷", "赤焰", "青岚", "白狐", "墨鸦", "石卫", "柳笛", "7"}));
    rows.push_back(Row(
        {"2", "共用", std::nullopt, "玄龟", "", "", "", "", "", "", "", "", "", "", "", "", "0"}));
    return ResultSet(std::move(columns), std::move(rows));
}

std::string LocalFile(const char* mainCarry, const char* pendant6) {
    return Gbk(std::string("[本地阵容]\r\n主C=") + mainCarry +
               "\r\n副C=火狸\r\n主C1=拳套\r\n挂件6号=" + pendant6 + "\r\n");
}

TEST(LineupLibraryTest, ServerRowsComeFirstThenLocalFilesInFileSystemOrder) {
    RunFolder run;
    run.Write("lib/本地一.ini", LocalFile("紫电", "月兔"));
    run.Write("lib/共用.ini", LocalFile("苍鹰", "沙蝎"));  // same name as a server line-up
    run.Write("lib/abc.INI", LocalFile("灵猴", "风铃"));
    run.Write("lib/说明.txt", "not a line-up");
    FakeServer server(TwoServerRows());

    const LineupLibrary library = LoadLineupLibrary(server, run.path());
    EXPECT_EQ(server.calls, 1);

    std::vector<std::string> expectedNames = GbkAll({"刺客流", "共用"});
    for (const std::string& file : RunFolder::ListInOrder(run.path() / "lib")) {
        if (file.ends_with(".txt")) continue;
        expectedNames.push_back(Gbk(file.substr(0, file.size() - 4)));
    }
    ASSERT_EQ(library.lineupNames, expectedNames);
    ASSERT_EQ(library.lineupTexts.size(), library.lineupNames.size());

    EXPECT_EQ(library.lineupTexts[0],
              Gbk("刺客流|*夜枭|*霜刃|*暴风之剑|*拳套|*金铲铲|*反曲之弓|*锁子甲|*负极斗篷|*"
                  "赤焰|*青岚|*白狐|*墨鸦|*石卫|*柳笛|*7|*"));
    // NULL and missing columns read as empty text, in place.
    const LineupRecord shared = LineupRecord::FromText(library.lineupTexts[1]);
    EXPECT_EQ(shared.Field(2), "");
    EXPECT_EQ(shared.Field(3), Gbk("玄龟"));
    EXPECT_EQ(shared.Field(16), "0");

    // The local line-up of the same name is a record of its own.
    for (std::size_t i = 2; i < library.lineupNames.size(); ++i) {
        const std::string& text = library.lineupTexts[i];
        EXPECT_TRUE(text.ends_with("|*-|*-")) << i;
        EXPECT_EQ(LineupRecord::FromText(text).Field(1), library.lineupNames[i]);
        if (library.lineupNames[i] == Gbk("共用")) {
            EXPECT_EQ(text, Gbk("共用|*苍鹰|*火狸|*拳套|*|*|*|*|*|*|*|*|*|*|*沙蝎|*-|*-"));
        }
        if (library.lineupNames[i] == "abc") {  // ".INI" is cut like ".ini"
            EXPECT_EQ(LineupRecord::FromText(text).Field(2), Gbk("灵猴"));
        }
    }
}

TEST(LineupLibraryTest, AbcIniAndAbcUpperIniBothListAsAbc) {
    RunFolder run;
    run.Write("lib/abc.ini", LocalFile("紫电", ""));
    run.Write("lib/abc.INI", LocalFile("玄龟", ""));
    if (RunFolder::ListInOrder(run.path() / "lib").size() != 2) {
        GTEST_SKIP() << "the file system folds letter case: abc.INI is abc.ini";
    }
    FakeServer server{ResultSet()};
    const LineupLibrary library = LoadLineupLibrary(server, run.path());
    EXPECT_EQ(library.lineupNames, (std::vector<std::string>{"abc", "abc"}));
    std::vector<std::string> carries;
    for (const std::string& text : library.lineupTexts) {
        carries.push_back(LineupRecord::FromText(text).Field(2));
    }
    EXPECT_EQ(Sorted(carries), Sorted(GbkAll({"玄龟", "紫电"})));
}

TEST(LineupLibraryTest, MissingPartsLeaveTheRestLoaded) {
    {  // no store, no lib folder: nothing
        RunFolder run;
        FakeServer server{ResultSet()};
        const LineupLibrary library = LoadLineupLibrary(server, run.path());
        EXPECT_TRUE(library.lineupTexts.empty());
        EXPECT_TRUE(library.lineupNames.empty());
    }
    {  // store without rows, a file without the section, a sub-folder named x.ini
        RunFolder run;
        run.Write("lib/空.ini", Gbk("[别的]\r\n主C=紫电\r\n"));
        std::filesystem::create_directories(run.path() / "lib" / "folder.ini");
        FakeServer server{ResultSet(GbkAll({"阵容名称"}), {})};
        const LineupLibrary library = LoadLineupLibrary(server, run.path());
        ASSERT_EQ(library.lineupNames, GbkAll({"空"}));
        EXPECT_EQ(library.lineupTexts[0], Gbk("空|*|*|*|*|*|*|*|*|*|*|*|*|*|*|*-|*-"));
    }
    {  // unreachable store: the local line-ups still load
        RunFolder run;
        run.Write("lib/x.ini", LocalFile("紫电", "月兔"));
        FakeServer server{ResultSet()};
        EXPECT_EQ(LoadLineupLibrary(server, run.path()).lineupNames,
                  (std::vector<std::string>{"x"}));
    }
}

TEST(LineupLibraryTest, LocalValuesAreReadUpTo10239Bytes) {
    RunFolder run;
    const std::string longValue(12000, 'a');
    // A double-byte character straddling the limit is not cut in half.
    const std::string straddling = std::string(10238, 'b') + Gbk("紫");
    const auto file = run.Write(
        "lib/long.ini", Gbk("[本地阵容]\n主C=") + longValue + Gbk("\n副C=") + straddling + "\n");
    const LineupRecord record = kelvane::lineup::ReadLocalLineup(file);
    EXPECT_EQ(record.Field(1), "long");
    EXPECT_EQ(record.Field(2), std::string(10239, 'a'));
    EXPECT_EQ(record.Field(3), std::string(10238, 'b'));
    EXPECT_EQ(record.Field(16), "-");
    EXPECT_EQ(record.Field(17), "-");
}

TEST(LineupLibraryTest, LineUpsThatWouldShiftTheirFieldsAreSkippedAndCounted) {
    RunFolder run;
    run.Write("lib/本地坏.ini", Gbk("[本地阵容]\r\n主C=A|*B\r\n副C=火狸\r\n"));
    run.Write("lib/本地好.ini", Gbk("[本地阵容]\r\n主C=紫电") + "\xB0\r\n" + Gbk("副C=火狸\r\n"));
    std::vector<std::string> columns = GbkAll({"阵容名称", "主C", "副C", "主C1"});
    const auto row = [](std::string name, std::string carry) {
        return ResultSet::Row{std::move(name), std::move(carry), Gbk("霜刃"), Gbk("拳套")};
    };
    std::vector<ResultSet::Row> rows;
    rows.push_back(row(Gbk("共享坏"), "A|*B"));
    rows.push_back(row(Gbk("共享断"), Gbk("夜枭") + "\x81"));  // cut in the middle of a character
    rows.push_back(row(Gbk("共享好"), Gbk("夜枭")));
    rows.push_back(row(Gbk("两\n行"), "X|*Y"));  // named on one line all the same
    FakeServer server{ResultSet(std::move(columns), std::move(rows))};

    const auto [library, errors] = LoadCapturingErrors(server, run.path());

    EXPECT_EQ(library.skipped, 3);
    EXPECT_EQ(Sorted(library.lineupNames), Sorted(GbkAll({"共享断", "共享好", "本地好"})));
    for (const std::string& text : library.lineupTexts) {
        // Every shown line-up keeps its fields in place: the second carry is
        // never pushed into the main-carry slot.
        const LineupRecord record = LineupRecord::FromText(text);
        EXPECT_TRUE(record.Field(3) == Gbk("霜刃") || record.Field(3) == Gbk("火狸"))
            << kelvane::text::Utf8(text);
        EXPECT_TRUE(record.Field(2) == Gbk("夜枭") || record.Field(2) == Gbk("紫电"))
            << kelvane::text::Utf8(text);
    }
    EXPECT_NE(errors.find("line-up 共享坏 skipped"), std::string::npos) << errors;
    EXPECT_NE(errors.find("line-up 本地坏 skipped"), std::string::npos) << errors;
    EXPECT_NE(errors.find("line-up 两 行 skipped"), std::string::npos) << errors;
    EXPECT_NE(errors.find("\"|*\""), std::string::npos) << errors;
}

TEST(LineupLibraryTest, ALocalFileWrittenInUtf8IsReadAsUtf8) {
    RunFolder run;
    const auto plain = run.Write("lib/u.ini", "[本地阵容]\n主C=紫电\n挂件6号=月兔\n");
    const auto withMark = run.Write("lib/b.ini", "\xEF\xBB\xBF[本地阵容]\r\n主C=紫电\r\n");
    EXPECT_EQ(kelvane::lineup::ReadLocalLineup(plain).Field(2), Gbk("紫电"));
    EXPECT_EQ(kelvane::lineup::ReadLocalLineup(plain).Field(15), Gbk("月兔"));
    EXPECT_EQ(kelvane::lineup::ReadLocalLineup(withMark).Field(2), Gbk("紫电"));
    // A GBK section wins over a UTF-8 one in the same file.
    const auto both =
        run.Write("lib/g.ini", "[本地阵容]\n主C=紫电\n" + Gbk("[本地阵容]\n主C=夜枭\n"));
    EXPECT_EQ(kelvane::lineup::ReadLocalLineup(both).Field(2), Gbk("夜枭"));
}

TEST(LineupLibraryTest, SpecialAndOversizedFilesInLibAreSkippedAtOnce) {
    RunFolder run;
    run.Write("lib/好.ini", LocalFile("紫电", "月兔"));
    // Exactly 64 KiB is read; one byte more is not, nor a 100 MB file
    // (sparse: it would be read whole if it were read at all).
    const std::string head = Gbk("[本地阵容]\r\n主C=紫电\r\n;");
    run.Write("lib/满.ini", head + std::string(64 * 1024 - head.size(), 'x'));
    run.Write("lib/溢.ini", head + std::string(64 * 1024 - head.size() + 1, 'x'));
    std::filesystem::resize_file(run.Write("lib/巨.ini", head), 100'000'000);
    int special = 0;
    if (kelvane::testing::MakeFifo(run.Path("lib/管道.ini"))) {
        // Opened for reading, it would hold start-up for good.
        std::filesystem::create_symlink(kelvane::testing::EndlessDevice(), run.Path("lib/零.ini"));
        special = 2;
    }
    FakeServer server{ResultSet()};
    const auto [library, errors] = LoadCapturingErrors(server, run.path());

    EXPECT_EQ(Sorted(library.lineupNames), Sorted(GbkAll({"好", "满"})));
    for (const std::string& text : library.lineupTexts) {
        EXPECT_EQ(LineupRecord::FromText(text).Field(2), Gbk("紫电"));
    }
    EXPECT_EQ(library.skipped, 2 + special);
    EXPECT_NE(errors.find("line-up 溢.ini skipped: larger than 64 KiB"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("line-up 巨.ini skipped: larger than 64 KiB"), std::string::npos)
        << errors;
    if (special != 0) {
        EXPECT_NE(errors.find("line-up 管道.ini skipped: not a regular file"), std::string::npos)
            << errors;
        EXPECT_NE(errors.find("line-up 零.ini skipped: a link that leads out of lib/"),
                  std::string::npos)
            << errors;
    }
}

// A link is read only when what it leads to lies in lib/ itself: never a
// file of the system (the environment of the process, say) or another
// folder's, which would be shown as a line-up.
TEST(LineupLibraryTest, LinksAreReadOnlyWhenTheyStayInLib) {
    RunFolder run;
    run.Write("lib/真.ini", LocalFile("紫电", "月兔"));
    const auto outside = run.Write("外.ini", LocalFile("夜枭", "月兔"));
    std::error_code linked;
    std::filesystem::create_symlink("真.ini", run.Path("lib/别名.ini"), linked);
    if (linked) GTEST_SKIP() << "no symbolic links here: " << linked.message();
    std::filesystem::create_symlink(outside, run.Path("lib/外链.ini"));
    std::filesystem::create_symlink(run.Path("lib/../外.ini"), run.Path("lib/上层.ini"));
    std::filesystem::create_symlink(run.Path("missing.ini"), run.Path("lib/断链.ini"));
    int system = 0;
    if (std::filesystem::exists("/proc/self/environ")) {
        std::filesystem::create_symlink("/proc/self/environ", run.Path("lib/environ.ini"));
        system = 1;
    }

    FakeServer server{ResultSet()};
    const auto [library, errors] = LoadCapturingErrors(server, run.path());

    EXPECT_EQ(Sorted(library.lineupNames), Sorted(GbkAll({"真", "别名"})));
    for (const std::string& text : library.lineupTexts) {
        EXPECT_EQ(LineupRecord::FromText(text).Field(2), Gbk("紫电"));
    }
    EXPECT_EQ(library.skipped, 2 + system);  // a link to nothing is not even listed
    for (const char* name : {"外链.ini", "上层.ini"}) {
        EXPECT_NE(
            errors.find(std::string("line-up ") + name + " skipped: a link that leads out of lib/"),
            std::string::npos)
            << errors;
    }
    if (system != 0) {
        EXPECT_NE(errors.find("line-up environ.ini skipped: a link that leads out of lib/"),
                  std::string::npos)
            << errors;
    }
}

}  // namespace
