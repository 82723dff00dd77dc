// A stored result: every row of one statement, fetched whole, with a row
// cursor. A default-constructed result is "no result" (handle 0): it has no
// rows and reads nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::store {

class ResultSet {
  public:
    using Row = std::vector<std::optional<std::string>>;  // nullopt is SQL NULL

    ResultSet() = default;
    ResultSet(std::vector<std::string> columnNames, std::vector<Row> rows);

    bool IsValid() const { return valid_; }
    std::int32_t RowCount() const;

    // Stores the value of the first column named exactly `column` (bytes,
    // case counts) in the row under the cursor; NULL stores empty text. Past
    // the last row the last row is read. With no row or no such column,
    // `value` is left as it was and the result is false.
    bool ReadField(std::string_view column, std::string& value) const;

    // Moves the cursor on; true while it stands on a row.
    bool NextRow();

    // Releases the rows; the result becomes "no result".
    void Free();

  private:
    bool valid_ = false;
    std::vector<std::string> columnNames_;
    std::vector<Row> rows_;
    std::size_t cursor_ = 0;
};

}  // namespace kelvane::store
