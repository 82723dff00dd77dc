#include "store/result_set.h"

#include <algorithm>
#include <limits>

namespace kelvane::store {

ResultSet::ResultSet(std::vector<std::string> columnNames, std::vector<Row> rows)
    : valid_(true), columnNames_(std::move(columnNames)), rows_(std::move(rows)) {}

std::int32_t ResultSet::RowCount() const {
    constexpr std::size_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::min(rows_.size(), kMax));
}

bool ResultSet::ReadField(std::string_view column, std::string& value) const {
    if (rows_.empty()) return false;
    const auto found = std::find(columnNames_.begin(), columnNames_.end(), column);
    if (found == columnNames_.end()) return false;
    const Row& row = rows_[std::min(cursor_, rows_.size() - 1)];
    const auto index = static_cast<std::size_t>(found - columnNames_.begin());
    if (index >= row.size()) return false;
    value = row[index].value_or(std::string());
    return true;
}

bool ResultSet::NextRow() {
    if (cursor_ < rows_.size()) ++cursor_;
    return cursor_ < rows_.size();
}

void ResultSet::Free() {
    *this = ResultSet();
}

}  // namespace kelvane::store
