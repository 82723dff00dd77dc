// GBK text as the program keeps it: std::string holding code page 936 bytes,
// compared byte for byte. A byte from 0x81 to 0xFE leads a double-byte
// character; its second byte may be any value, "|" and "\" included, so
// every scan that looks for ASCII separators steps over such characters whole.
// UTF-8 is used only at the edges (Qt, file names, command line, terminal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::text {

inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length in bytes of the character that starts at `pos` (1 or 2; a lead byte
// at the very end counts as one byte).
inline std::size_t CharLength(std::string_view s, std::size_t pos) {
    return IsLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size() ? 2 : 1;
}

// Position of the first occurrence of `needle` that begins at a character
// start, or npos. An empty needle occurs at 0 of any non-empty text.
std::size_t FindAtCharStart(std::string_view text, std::string_view needle);

// Splits at every `separator` ("|" or "|*") found at a character start. Empty
// pieces between separators are kept; an empty last piece is dropped, so ""
// gives no piece and "a|" gives one.
std::vector<std::string> Split(std::string_view text, std::string_view separator);

// At most `maxCharacters` characters of UTF-8 text, and "…" in place of the
// rest: how messages quote text from outside, which may be of any length.
std::string ShortenedUtf8(std::string_view utf8, std::size_t maxCharacters);

// Conversions for the edges. They return false (and leave `out` empty) when
// the input holds a sequence the other encoding cannot express.
bool Utf8ToGbk(std::string_view utf8, std::string& out);
bool GbkToUtf8(std::string_view gbk, std::string& out);

// Convenience forms for texts known to be convertible (literals, assets);
// unconvertible input gives empty text.
std::string Gbk(std::string_view utf8);
std::string Utf8(std::string_view gbk);

}  // namespace kelvane::text
