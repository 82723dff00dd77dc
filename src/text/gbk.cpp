#include "text/gbk.h"

namespace kelvane::text {

std::size_t FindAtCharStart(std::string_view text, std::string_view needle) {
    if (text.empty()) return std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
        if (text.compare(pos, needle.size(), needle) == 0) {
            return pos;
        }
    }
    return std::string_view::npos;
}

std::string ShortenedUtf8(std::string_view utf8, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++pos) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80) continue;
        if (characters++ == maxCharacters) {
            return std::string(utf8.substr(0, pos)) + "\xE2\x80\xA6";
        }
    }
    return std::string(utf8);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        if (!text.empty()) pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.compare(pos, separator.size(), separator) == 0) {
            pieces.emplace_back(text.substr(start, pos - start));
            pos += separator.size();
            start = pos;
        } else {
            pos += CharLength(text, pos);
        }
    }
    if (start < text.size()) pieces.emplace_back(text.substr(start));
    return pieces;
}

std::string Gbk(std::string_view utf8) {
    std::string out;
    Utf8ToGbk(utf8, out);
    return out;
}

std::string Utf8(std::string_view gbk) {
    std::string out;
    GbkToUtf8(gbk, out);
    return out;
}

}  // namespace kelvane::text
