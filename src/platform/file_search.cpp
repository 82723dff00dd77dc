#include "platform/file_search.h"

#include "text/gbk.h"

namespace kelvane::platform {

namespace {

using kelvane::text::CharLength;

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameChar(std::string_view a, std::size_t aPos, std::size_t aLength, std::string_view b,
              std::size_t bPos, std::size_t bLength) {
    if (aLength != bLength) return false;
    if (aLength == 1) return AsciiLower(a[aPos]) == AsciiLower(b[bPos]);
    return a.compare(aPos, aLength, b.substr(bPos, bLength)) == 0;
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    // Greedy match with one back-track point for the last "*", character by
    // character so that a trail byte is never matched on its own.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starName = n;
            continue;
        }
        const std::size_t nameLength = CharLength(name, n);
        if (p < pattern.size()) {
            const std::size_t patternLength = CharLength(pattern, p);
            if ((patternLength == 1 && pattern[p] == '?') ||
                SameChar(name, n, nameLength, pattern, p, patternLength)) {
                n += nameLength;
                p += patternLength;
                continue;
            }
        }
        if (starPattern == std::string_view::npos) return false;
        starName += CharLength(name, starName);
        n = starName;
        p = starPattern;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace kelvane::platform
