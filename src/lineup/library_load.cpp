#include <array>
#include <cstdio>
#include <string>
#include <system_error>

#include "lineup/file_names.h"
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

// One line on standard error about a line-up left out of the library.
void ReportSkipped(LineupLibrary& library, std::string_view what, std::string_view why) {
    ++library.skipped;
    std::string utf8;
    if (!text::GbkToUtf8(what, utf8)) utf8 = "(a name that is not GBK)";
    for (char& c : utf8) {
        if (c == '\n' || c == '\r') c = ' ';  // one line, whatever a store row holds
    }
    std::fprintf(stderr, "kelvane: line-up %s skipped: %.*s\n", utf8.c_str(),
                 static_cast<int>(why.size()), why.data());
}

void Append(LineupLibrary& library, LineupRecord record) {
    if (!FitForTextForm(record)) {
        ReportSkipped(library, record.Field(kName), "a value holds \"|*\"");
        return;
    }
    library.lineupTexts.push_back(record.ToText());
    library.lineupNames.push_back(record.Field(kName));
}

// The text of a local line-up file; a missing or unreadable file reads as
// empty. Only a regular file of up to kMaxLocalFileBytes is read: a FIFO
// would hold start-up for good and a link to a device would never end.
platform::FileRead ReadFileText(const std::filesystem::path& file, std::string& content) {
    std::error_code error;
    return platform::ReadRegularFile(file, kMaxLocalFileBytes, content, error);
}

// The name a local file gives its line-up: the file name less ".ini".
std::string LocalName(const std::filesystem::path& file) {
    std::string name;
    text::Utf8ToGbk(platform::PathToUtf8(file.filename()), name);
    if (name.size() >= 4) name.resize(name.size() - 4);
    return name;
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

LineupRecord ParseLocalLineup(std::string name, std::string_view content) {
    LineupRecord record;
    record.SetField(kName, std::move(name));

    const std::string section = text::Gbk(kLocalSection);
    // A file saved in UTF-8 by hand: its section is not found in GBK.
    std::string converted;
    if (!platform::HasProfileSection(content, section)) {
        std::string_view utf8 = content;
        if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
        if (text::Utf8ToGbk(utf8, converted) && platform::HasProfileSection(converted, section)) {
            content = converted;
        }
    }
    for (std::size_t i = 0; i < kLocalKeys.size(); ++i) {
        record.SetField(kMainCarry + static_cast<int>(i),
                        platform::ProfileStringIn(content, section, text::Gbk(kLocalKeys[i]), "",
                                                  kValueCapacityBytes));
    }
    record.SetField(kLikes, "-");
    record.SetField(kContributor, "-");
    return record;
}

LineupRecord ReadLocalLineup(const std::filesystem::path& file) {
    std::string content;
    ReadFileText(file, content);
    return ParseLocalLineup(LocalName(file), content);
}

void AppendLocalLineups(const std::filesystem::path& runDirectory, LineupLibrary& library) {
    const std::filesystem::path folder = runDirectory / "lib";
    for (const std::string& fileName : platform::FindFiles(folder, "*.ini")) {
        std::string utf8;
        if (!text::GbkToUtf8(fileName, utf8)) continue;
        const std::filesystem::path file = folder / platform::PathFromUtf8(utf8);
        // Nothing outside lib/ is shown as a line-up: not a file of the
        // system, such as the environment of the process, nor another's.
        if (!StaysInFolder(file, folder)) {
            ReportSkipped(library, fileName, "a link that leads out of lib/");
            continue;
        }
        std::string content;
        const platform::FileRead read = ReadFileText(file, content);
        if (read == platform::FileRead::kNotRegular) {
            ReportSkipped(library, fileName, "not a regular file");
            continue;
        }
        if (read == platform::FileRead::kTooLarge) {
            ReportSkipped(library, fileName,
                          "larger than " + std::to_string(kMaxLocalFileBytes / 1024) + " KiB");
            continue;
        }
        Append(library, ParseLocalLineup(LocalName(file), content));
    }
}

LineupLibrary LoadLineupLibrary(LineupServer& server, const std::filesystem::path& runDirectory) {
    LineupLibrary library;
    store::ResultSet result = server.SelectLineups();
    for (LineupRecord& record : ReadServerLineups(result)) Append(library, std::move(record));
    AppendLocalLineups(runDirectory, library);
    return library;
}

}  // namespace kelvane::lineup
