#include "platform/profile.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "text/gbk.h"

namespace kelvane::platform {

namespace {

using kelvane::text::CharLength;

std::string_view TrimBlanks(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal ignoring ASCII case, stepping over double-byte characters whole.
bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    std::size_t pos = 0;
    while (pos < a.size()) {
        const std::size_t length = CharLength(a, pos);
        if (length == 2) {
            if (a.compare(pos, 2, b.substr(pos, 2)) != 0) return false;
        } else if (AsciiLower(a[pos]) != AsciiLower(b[pos])) {
            return false;
        }
        pos += length;
    }
    return true;
}

std::size_t FindAsciiAtCharStart(std::string_view s, char wanted) {
    for (std::size_t pos = 0; pos < s.size(); pos += CharLength(s, pos)) {
        if (s[pos] == wanted) return pos;
    }
    return std::string_view::npos;
}

// One line of the file as it was read, without its line end.
struct Line {
    std::string text;
    std::string_view end;  // "\r\n", "\n" or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view content) {
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t newline = content.find('\n', start);
        if (newline == std::string_view::npos) {
            lines.push_back({std::string(content.substr(start)), ""});
            break;
        }
        std::size_t textEnd = newline;
        std::string_view end = "\n";
        if (textEnd > start && content[textEnd - 1] == '\r') {
            --textEnd;
            end = "\r\n";
        }
        lines.push_back({std::string(content.substr(start, textEnd - start)), end});
        start = newline + 1;
    }
    return lines;
}

std::optional<std::string_view> SectionName(std::string_view line) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = FindAsciiAtCharStart(line, ']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(line.substr(0, close));
}

bool IsComment(std::string_view line) {
    line = TrimBlanks(line);
    return !line.empty() && line.front() == ';';
}

// Key and raw value of a "key=value" line, or nothing for other lines.
std::optional<std::pair<std::string_view, std::string_view>> KeyAndValue(std::string_view line) {
    if (IsComment(line) || SectionName(line)) return std::nullopt;
    const std::size_t equals = FindAsciiAtCharStart(line, '=');
    if (equals == std::string_view::npos) return std::nullopt;
    return std::make_pair(TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1)));
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return content;
}

struct Location {
    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> keyLine;
    std::size_t lastEntryLine = 0;  // the section header or its last non-blank line
};

Location Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Location where;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = lines[i].text;
        if (auto name = SectionName(text)) {
            if (inSection) break;
            if (NamesEqual(*name, section)) {
                inSection = true;
                where.sectionLine = i;
                where.lastEntryLine = i;
            }
            continue;
        }
        if (!inSection) continue;
        if (!TrimBlanks(text).empty()) where.lastEntryLine = i;
        if (auto entry = KeyAndValue(text); entry && NamesEqual(entry->first, key)) {
            where.keyLine = i;
            break;
        }
    }
    return where;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string ProfileStringIn(std::string_view content, std::string_view section,
                            std::string_view key, std::string_view defaultValue,
                            std::size_t capacityBytes) {
    std::string value(defaultValue);
    const std::vector<Line> lines = SplitLines(content);
    const Location where = Find(lines, section, key);
    if (where.keyLine) {
        std::string_view found = KeyAndValue(lines[*where.keyLine].text)->second;
        if (found.size() >= 2 && (found.front() == '"' || found.front() == '\'') &&
            found.back() == found.front()) {
            found = found.substr(1, found.size() - 2);
        }
        value = found;
    }
    if (capacityBytes == 0) return {};
    if (value.size() > capacityBytes - 1) {
        std::size_t cut = 0;
        while (cut < value.size()) {
            const std::size_t next = cut + CharLength(value, cut);
            if (next > capacityBytes - 1) break;
            cut = next;
        }
        value.resize(cut);
    }
    return value;
}

bool HasProfileSection(std::string_view content, std::string_view section) {
    return Find(SplitLines(content), section, {}).sectionLine.has_value();
}

std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, const std::filesystem::path& file,
                              std::size_t capacityBytes) {
    return ProfileStringIn(ReadWholeFile(file).value_or(std::string()), section, key, defaultValue,
                           capacityBytes);
}

bool SetProfileString(std::string& content, std::string_view section, std::string_view key,
                      std::string_view value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    if (FindAsciiAtCharStart(key, '=') != std::string_view::npos) return false;
    if (FindAsciiAtCharStart(section, ']') != std::string_view::npos) return false;
    if (TrimBlanks(key).empty()) return false;

    std::vector<Line> lines = SplitLines(content);
    const bool crlf = lines.empty() || lines.front().end != "\n";
    const std::string_view newline = crlf ? "\r\n" : "\n";
    const std::string entry = std::string(key) + "=" + std::string(value);

    const Location where = Find(lines, section, key);
    if (where.keyLine) {
        lines[*where.keyLine].text = entry;
    } else if (where.sectionLine) {
        Line& previous = lines[where.lastEntryLine];
        if (previous.end.empty()) previous.end = newline;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(where.lastEntryLine) + 1,
                     Line{entry, newline});
    } else {
        if (!lines.empty() && lines.back().end.empty()) lines.back().end = newline;
        std::string header(1, '[');
        header.append(section);
        header.push_back(']');
        lines.push_back({std::move(header), newline});
        lines.push_back({entry, newline});
    }

    std::string output;
    if (content.substr(0, 3) == "\xEF\xBB\xBF") output = "\xEF\xBB\xBF";
    for (const Line& line : lines) {
        output += line.text;
        output += line.end;
    }
    content = std::move(output);
    return true;
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::filesystem::path& file) {
    std::error_code error;
    std::string content;
    if (std::filesystem::exists(file, error)) {
        auto read = ReadWholeFile(file);
        if (!read) return false;
        content = std::move(*read);
    } else if (error) {
        return false;
    }
    if (!SetProfileString(content, section, key, value)) return false;
    return ReplaceFileContent(file, content, error);
}

}  // namespace kelvane::platform
