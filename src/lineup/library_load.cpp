#include <array>

#include "lineup/lineup.h"
#include "platform/file_search.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "store/result_set.h"
#include "text/gbk.h"

namespace kelvane::lineup {

namespace {

// Columns of the store's line-up table, in field order (UTF-8 here).
constexpr std::array<std::string_view, kFieldCount> kColumns = {
    "阵容名称", "主C",   "副C",   "主C1",  "主C2",  "主C3",  "副C1",     "副C2",  "副C3",
    "挂件1",    "挂件2", "挂件3", "挂件4", "挂件5", "挂件6", "点赞数量", "投稿人"};

// Keys of a local file for fields 2..15.
constexpr std::array<std::string_view, 14> kLocalKeys = {
    "主C",  "副C",     "主C1",    "主C2",    "主C3",    "副C1",    "副C2",
    "副C3", "挂件1号", "挂件2号", "挂件3号", "挂件4号", "挂件5号", "挂件6号"};

constexpr std::string_view kLocalSection = "本地阵容";
constexpr std::size_t kValueCapacityBytes = 10240;  // values up to 10239 bytes

void Append(LineupLibrary& library, const LineupRecord& record) {
    library.lineupTexts.push_back(record.ToText());
    library.lineupNames.push_back(record.Field(kName));
}

}  // namespace

std::vector<LineupRecord> ReadServerLineups(store::ResultSet& result) {
    std::array<std::string, kFieldCount> columns;
    for (std::size_t i = 0; i < kColumns.size(); ++i) columns[i] = text::Gbk(kColumns[i]);

    std::vector<LineupRecord> records;
    const std::int32_t rowCount = result.RowCount();
    for (std::int32_t row = 0; row < rowCount; ++row) {
        LineupRecord record;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            result.ReadField(columns[i], record.fields[i]);
        }
        records.push_back(std::move(record));
        result.NextRow();
    }
    result.Free();
    return records;
}

LineupRecord ReadLocalLineup(const std::filesystem::path& file) {
    LineupRecord record;
    std::string name;
    text::Utf8ToGbk(platform::PathToUtf8(file.filename()), name);
    if (name.size() >= 4) name.resize(name.size() - 4);
    record.SetField(kName, std::move(name));

    const std::string section = text::Gbk(kLocalSection);
    for (std::size_t i = 0; i < kLocalKeys.size(); ++i) {
        record.SetField(kMainCarry + static_cast<int>(i),
                        platform::ReadProfileString(section, text::Gbk(kLocalKeys[i]), "", file,
                                                    kValueCapacityBytes));
    }
    record.SetField(kLikes, "-");
    record.SetField(kContributor, "-");
    return record;
}

void AppendLocalLineups(const std::filesystem::path& runDirectory, LineupLibrary& library) {
    const std::filesystem::path folder = runDirectory / "lib";
    for (const std::string& fileName : platform::FindFiles(folder, "*.ini")) {
        std::string utf8;
        if (!text::GbkToUtf8(fileName, utf8)) continue;
        Append(library, ReadLocalLineup(folder / platform::PathFromUtf8(utf8)));
    }
}

LineupLibrary LoadLineupLibrary(LineupServer& server, const std::filesystem::path& runDirectory) {
    LineupLibrary library;
    store::ResultSet result = server.SelectLineups();
    for (const LineupRecord& record : ReadServerLineups(result)) Append(library, record);
    AppendLocalLineups(runDirectory, library);
    return library;
}

}  // namespace kelvane::lineup
