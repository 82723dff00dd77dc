// INI profiles, read and written the way the system's private-profile
// functions behave, for kelvane.ini and the local line-up files.
//
// Files are GBK (or ASCII) text with "\r\n" or "\n" line ends. Section and key
// names match without regard to ASCII letter case; the bytes of a double-byte
// GBK character are compared exactly, since its second byte may be a letter.
// A value is the text after the first "=", with blanks around it removed and
// one pair of matching surrounding quotes dropped. Lines starting with ";" are
// comments. Only the first occurrence of a section or key counts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelvane::platform {

// The value of `key` in `section` of `file`, or `defaultValue` when the file,
// the section or the key is missing. At most `capacityBytes` - 1 bytes are
// returned, cut at a character start.
std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, const std::filesystem::path& file,
                              std::size_t capacityBytes = 10240);

// The same lookup in the text of a file held in memory.
std::string ProfileStringIn(std::string_view content, std::string_view section,
                            std::string_view key, std::string_view defaultValue,
                            std::size_t capacityBytes = 10240);
// True when the text of a file holds `section`.
bool HasProfileSection(std::string_view content, std::string_view section);

// Sets `key` of `section` to `value`, creating the file, the section or the
// key as needed; other sections, keys, comments and the file's permissions
// stay as they were. The file is replaced whole, so a failed write leaves the
// old file intact. Returns false when the file cannot be written or a name or
// value holds a line break (or the key a "=", or the section a "]").
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::filesystem::path& file);

// The same change on the text of a file held in memory, for callers that set
// several keys and then replace the file once. False, with `content`
// unchanged, for the names and values WriteProfileString refuses.
bool SetProfileString(std::string& content, std::string_view section, std::string_view key,
                      std::string_view value);

}  // namespace kelvane::platform
