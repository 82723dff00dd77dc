#include "label/name_choice.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kelvane::label {

namespace {

bool IsChinese(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

bool IsAsciiAlphanumeric(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Code points of UTF-8 text; a malformed byte is skipped.
std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + length > utf8.size()) {
            ++i;
            continue;
        }
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (valid) out.push_back(c);
        i += valid ? length : 1;
    }
    return out;
}

std::string Joined(const std::vector<LineRead>& reads) {
    std::string joined;
    for (const LineRead& lineRead : reads) {
        const std::string& read = lineRead.text;
        if (!joined.empty()) joined += " | ";
        const std::size_t first = read.find_first_not_of(" \t\r\n");
        const std::size_t last = read.find_last_not_of(" \t\r\n");
        joined +=
            first == std::string::npos ? std::string("-") : read.substr(first, last - first + 1);
    }
    return joined;
}

}  // namespace

std::u32string NameCharacters(std::string_view utf8) {
    std::u32string kept;
    for (const char32_t c : CodePoints(utf8)) {
        if (IsChinese(c) || IsAsciiAlphanumeric(c)) kept.push_back(c);
    }
    return kept;
}

double WidthInHeights(const std::u32string& characters) {
    return std::accumulate(characters.begin(), characters.end(), 0.0,
                           [](double sum, char32_t c) { return sum + (c < 0x80 ? 0.5 : 1.0); });
}

bool FitsLine(const std::u32string& characters, double lineWidthInHeights) {
    if (characters.empty()) return false;
    const double width = WidthInHeights(characters);
    // The rounded width for lines of Chinese characters; within half a
    // height for those that mix in narrow digits ("3级"). Fonts whose ink is
    // lower than their advance make longer lines a little wider than their
    // length in heights (4.5 heights for four characters at 16 px).
    return std::lround(width) == std::max(1L, std::lround(lineWidthInHeights)) ||
           std::abs(width - lineWidthInHeights) < 0.5 ||
           (lineWidthInHeights > 0.9 * width && lineWidthInHeights < 1.2 * width);
}

int EditDistance(const std::u32string& a, const std::u32string& b) {
    std::vector<int> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

namespace {

// Whether the recogniser weighed every character of `name` at its place.
bool AmongChoices(const LineRead& read, const std::u32string& name) {
    if (read.choices.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (read.choices[i].find(name[i]) == std::u32string::npos) return false;
    }
    return true;
}

void AddOnce(std::vector<const RosterName*>& named, const RosterName* name) {
    if (std::find(named.begin(), named.end(), name) == named.end()) named.push_back(name);
}

}  // namespace

namespace {

// What the reads of a line say about the roster names that fit it.
struct Votes {
    std::vector<const RosterName*> fitting;
    std::vector<std::u32string> fittingCharacters;
    std::vector<const RosterName*> named;      // some read's unique nearest
    std::vector<const RosterName*> supported;  // read exactly, or among the choices
    std::vector<std::u32string> kept;          // the reads that fit the line
};

Votes CountVotes(const std::vector<LineRead>& reads, double lineWidthInHeights,
                 const std::vector<const RosterName*>& names) {
    Votes votes;
    for (const RosterName* name : names) {
        std::u32string characters = NameCharacters(name->utf8);
        if (!FitsLine(characters, lineWidthInHeights)) continue;
        votes.fitting.push_back(name);
        votes.fittingCharacters.push_back(std::move(characters));
    }
    for (const LineRead& read : reads) {
        const std::u32string characters = NameCharacters(read.text);
        if (!FitsLine(characters, lineWidthInHeights)) continue;
        votes.kept.push_back(characters);
        const RosterName* nearest = nullptr;
        int best = 2;  // at most one edit away
        bool tied = false;
        for (std::size_t k = 0; k < votes.fitting.size(); ++k) {
            const int distance = EditDistance(characters, votes.fittingCharacters[k]);
            if (distance < best) {
                best = distance;
                nearest = votes.fitting[k];
                tied = false;
            } else if (distance == best && nearest) {
                tied = true;
            }
            // A misread whose places held the name's characters among their
            // choices supports the name (the choices are too wide to name
            // one alone: a digit's hold most other digits).
            if (distance == 0 || (read.choices.size() == characters.size() &&
                                  AmongChoices(read, votes.fittingCharacters[k]))) {
                AddOnce(votes.supported, votes.fitting[k]);
            }
        }
        if (nearest && !tied) AddOnce(votes.named, nearest);
    }
    return votes;
}

}  // namespace

std::vector<const RosterName*> NamesRead(const std::vector<LineRead>& reads,
                                         double lineWidthInHeights,
                                         const std::vector<const RosterName*>& names) {
    return CountVotes(reads, lineWidthInHeights, names).named;
}

NameChoice ChooseName(const std::vector<LineRead>& reads, double lineWidthInHeights,
                      const std::vector<const RosterName*>& names, ChoiceRule rule) {
    const Votes votes = CountVotes(reads, lineWidthInHeights, names);
    const std::vector<const RosterName*>& named = votes.named;
    const std::vector<const RosterName*>& supported = votes.supported;
    const std::vector<std::u32string>& kept = votes.kept;
    const std::vector<std::u32string>& fittingCharacters = votes.fittingCharacters;
    if (named.size() == 1) {
        const bool sure =
            std::find(supported.begin(), supported.end(), named[0]) != supported.end();
        if (rule.agreedReadsToRefuse <= 0 || sure) return {named[0], {}};
        for (const std::u32string& read : kept) {
            const bool agreed =
                std::count(kept.begin(), kept.end(), read) >= rule.agreedReadsToRefuse;
            const bool isName = std::find(fittingCharacters.begin(), fittingCharacters.end(),
                                          read) != fittingCharacters.end();
            if (agreed && !isName) {
                return {nullptr,
                        "the reads agree on a text that is no roster name, one edit from " +
                            named[0]->utf8 + " (reads: " + Joined(reads) + ")"};
            }
        }
        return {named[0], {}};
    }
    if (named.empty()) return {nullptr, "no read is a roster name (reads: " + Joined(reads) + ")"};
    std::string both;
    for (const RosterName* name : named) both += (both.empty() ? "" : ", ") + name->utf8;
    return {nullptr, "the reads name different names: " + both};
}

}  // namespace kelvane::label
