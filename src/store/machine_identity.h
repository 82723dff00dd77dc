// How the usage registry names a machine and a day.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace kelvane::store {

// yyyymmdd of a broken-down local time, month and day with a leading zero.
std::string DateText(const std::tm& date);
// DateText of the current local date.
std::string TodayDateText();

// MD5 of the text's bytes as 32 lower-case hex digits; empty when the
// digest cannot be computed.
std::string DigestText(std::string_view text);

}  // namespace kelvane::store
