// Result sets from outside, as the store hands them over, read the way the
// program reads them: field by field under a moving cursor, and whole as the
// shared line-ups of the library. The input is pieces cut at 0x1F: the first
// holds the column names, each other one a row; names and values are cut at
// 0x1E, and a value that is the single byte 0x1D is NULL. Rows may be shorter
// or longer than the list of names. With byte 0 odd, the line-up table's own
// column names come first. Every read must agree with a plain model of the
// rows, and every line-up kept must come back whole from its text form.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lineup/lineup.h"
#include "store/result_set.h"
#include "text/gbk.h"

using kelvane::store::ResultSet;

namespace {

std::vector<std::string_view> Cut(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

constexpr std::array<std::string_view, kelvane::lineup::kFieldCount> kLineupColumns = {
    "阵容名称", "主C",   "副C",   "主C1",  "主C2",  "主C3",  "副C1",     "副C2",  "副C3",
    "挂件1",    "挂件2", "挂件3", "挂件4", "挂件5", "挂件6", "点赞数量", "投稿人"};

// What ReadField must give for `column` in `row`: the first column of that
// name; nothing when the row does not reach it.
std::optional<std::string> Expected(const std::vector<std::string>& names,
                                    const ResultSet::Row& row, std::string_view column) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != column) continue;
        if (i >= row.size()) return std::nullopt;
        return row[i].value_or(std::string());
    }
    return std::nullopt;
}

class OneResult : public kelvane::lineup::LineupServer {
  public:
    explicit OneResult(ResultSet result) : result_(std::move(result)) {}
    ResultSet SelectLineups() override { return std::move(result_); }

  private:
    ResultSet result_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string_view> pieces = Cut(input, '\x1F');
    std::vector<std::string> names;
    if ((data[0] & 1) != 0) {
        for (std::string_view column : kLineupColumns) names.push_back(kelvane::text::Gbk(column));
    }
    for (std::string_view name : Cut(pieces[0], '\x1E')) names.emplace_back(name);
    std::vector<ResultSet::Row> rows;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        ResultSet::Row row;
        for (std::string_view value : Cut(pieces[i], '\x1E')) {
            if (value == "\x1D") {
                row.emplace_back(std::nullopt);
            } else {
                row.emplace_back(std::string(value));
            }
        }
        rows.push_back(std::move(row));
    }

    // Field by field, the cursor stepping past the end.
    ResultSet result(names, rows);
    if (!result.IsValid() || result.RowCount() != static_cast<std::int32_t>(rows.size())) {
        std::abort();
    }
    for (std::size_t cursor = 0; cursor <= rows.size(); ++cursor) {
        for (const std::string& column : names) {
            std::string value = "\x1C(unchanged)";
            const bool read = result.ReadField(column, value);
            const std::optional<std::string> expected =
                rows.empty() ? std::nullopt
                             : Expected(names, rows[std::min(cursor, rows.size() - 1)], column);
            if (read != expected.has_value()) std::abort();
            if (value != (expected ? *expected : "\x1C(unchanged)")) std::abort();
        }
        if (result.NextRow() != (cursor + 1 < rows.size())) std::abort();
    }
    result.Free();
    if (result.IsValid() || result.RowCount() != 0) std::abort();

    // Whole, as the shared line-ups: one record per row, each field its
    // column's value; a line-up kept reads back from its text form.
    ResultSet lineups(names, rows);
    const std::vector<kelvane::lineup::LineupRecord> records =
        kelvane::lineup::ReadServerLineups(lineups);
    if (records.size() != rows.size()) std::abort();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t f = 0; f < kLineupColumns.size(); ++f) {
            const auto expected = Expected(names, rows[r], kelvane::text::Gbk(kLineupColumns[f]));
            if (records[r].fields[f] != expected.value_or(std::string())) std::abort();
        }
    }
    OneResult server(ResultSet(names, rows));
    const kelvane::lineup::LineupLibrary library =
        kelvane::lineup::LoadLineupLibrary(server, "/nonexistent/kelvane-fuzz");
    if (library.lineupTexts.size() != library.lineupNames.size() ||
        library.lineupTexts.size() + static_cast<std::size_t>(library.skipped) != rows.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < library.lineupTexts.size(); ++i) {
        const auto record = kelvane::lineup::LineupRecord::FromText(library.lineupTexts[i]);
        if (record.Field(kelvane::lineup::kName) != library.lineupNames[i]) std::abort();
        if (record.ToText() != library.lineupTexts[i]) std::abort();
    }
    return 0;
}
