// Which roster name a line of text shows, from a few reads of a general text
// recogniser that may each be wrong. A read counts only when its width in
// characters fits the line's, it lies within one edit of a roster name that
// fits the line too, and it is strictly nearer that name than any other. A
// line is named when some read names a name and no read names another; else
// it is refused, since a wrong name would teach a wrong glyph.
//
// One edit of tolerance lets a name missing from the roster pass for a
// roster name one character away (风暴 for 风铃) when every read is right.
// So when two reads agree on a text that is no roster name, the line is
// refused too, unless a read gives the chosen name exactly or held each of
// its characters among the recogniser's choices at its place (月免 with 兔
// weighed beside 免 supports 月兔; 风暴 read right holds no 铃).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "label/roster.h"

namespace kelvane::label {

// The characters of a read (UTF-8) that names are made of: Chinese
// characters, ASCII letters and digits; as code points.
std::u32string NameCharacters(std::string_view utf8);

// How many line heights `characters` take: a Chinese character one, an ASCII
// letter or digit half.
double WidthInHeights(const std::u32string& characters);

// Whether text of that width may be a line `lineWidthInHeights` wide.
bool FitsLine(const std::u32string& characters, double lineWidthInHeights);

// Levenshtein distance over code points.
int EditDistance(const std::u32string& a, const std::u32string& b);

// One read of a line: its text (UTF-8) and, where the recogniser gives
// them, the characters it weighed at each place of the text's name
// characters, the one it chose first.
struct LineRead {
    std::string text;
    std::vector<std::u32string> choices;

    LineRead() = default;
    LineRead(std::string read) : text(std::move(read)) {}
    LineRead(const char* read) : text(read) {}
    LineRead(std::string read, std::vector<std::u32string> weighed)
        : text(std::move(read)), choices(std::move(weighed)) {}
};

struct NameChoice {
    const RosterName* name = nullptr;  // null when refused
    std::string refusal;               // one line, when refused
};

struct ChoiceRule {
    // How many reads must agree on a text that is no roster name for the
    // refusal above; 0 turns it off (only to measure what it saves).
    int agreedReadsToRefuse = 2;
};

// The names some read names: each read's nearest fitting name, when it is
// at most one edit away and strictly nearer than any other.
std::vector<const RosterName*> NamesRead(const std::vector<LineRead>& reads,
                                         double lineWidthInHeights,
                                         const std::vector<const RosterName*>& names);

NameChoice ChooseName(const std::vector<LineRead>& reads, double lineWidthInHeights,
                      const std::vector<const RosterName*>& names, ChoiceRule rule = {});

}  // namespace kelvane::label
