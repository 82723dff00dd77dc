// How the usage registry names a machine and a day. The local date and the
// digest come from the system: machine_identity_posix.cpp (localtime_r,
// OpenSSL) or machine_identity_windows.cpp (localtime_s, CNG).
#pragma once

#include <cstddef>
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

// Bytes as lower-case hex digits, two a byte.
std::string HexText(const unsigned char* bytes, std::size_t length);

}  // namespace kelvane::store
