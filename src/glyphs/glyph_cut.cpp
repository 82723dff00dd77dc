#include "glyphs/glyph_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "text/gbk.h"

namespace kelvane::glyphs {

namespace {

// Expected advance of a character, in ems: Chinese characters are square,
// digits and Latin letters (single GBK bytes) about half as wide.
constexpr double kWideUnits = 1.0;
constexpr double kNarrowUnits = 0.55;

// Weights of the cut's cost: the squared distance of a cut from where the
// text puts it (in advances), and a cut through foreground, which only
// touching neighbours should need, for each row whose stroke it breaks.
constexpr double kPlaceWeight = 40.0;
constexpr double kInkCutCost = 2.0;
constexpr double kBrokenRowCost = 1.0;

// Bounds on a glyph's foreground width against the line's foreground
// height: a Chinese character is about as wide as the line is high, a
// narrow one at most that. Wider glyphs hold more than one character.
constexpr double kWideMax = 1.35;
constexpr double kNarrowMax = 1.0;
// Bounds on the whole line's width against what its characters would take
// at the line's height; outside them the text has more or fewer characters
// than the picture shows.
constexpr double kLineMin = 0.7;
constexpr double kLineMax = 1.6;

bool IsBlank(std::string_view character) {
    return character == " " || character == "\t" || character == "\r" || character == "\n" ||
           character == "\xA1\xA1";  // the ideographic space
}

bool IsWide(const std::string& character) {
    return character.size() == 2;
}

// A place where one glyph may end and the next begin.
struct Cut {
    int leftEnd = 0;     // last column of the glyph before it
    int rightStart = 0;  // first column of the glyph after it
    double at = 0;       // where it lies, for comparing with the expected place
    double cost = 0;     // cost of cutting here at all
};

// Comparing texts: how well a text fits the picture is how far its cuts lie
// from where its characters' widths put them (as the cut weighs it), and
// how many cuts go through foreground, each counted the same, since how
// thin a column is says little about whether neighbours touch there. A text
// one slip away must fit better by the margin for the given one to be
// refused: neighbours that touch make the right text pay for its cuts
// through foreground, and a slip may avoid some of them.
constexpr double kSlipInkCut = 1.0;
constexpr double kSlipMargin = 2.5;
// Bounds on a single glyph against the line's foreground height: a Chinese
// character is at least this wide (the narrowest in names, such as 川 or
// 月, measure about 0.7), a digit at most this wide (about 0.5 to 0.6 of
// its own height, and never taller than the line).
constexpr double kWideMin = 0.6;
constexpr double kDigitMax = 0.9;
// Beside Chinese characters, which make the line's height, a digit is at
// most this wide (about 0.6 of their height).
constexpr double kDigitBesideWideMax = 0.8;
// A digit beside Chinese characters is shorter than the tallest of them by
// at least this share.
constexpr double kDigitTallest = 0.95;

// What a slip says about the text, one line.
std::string SlipReason(const std::vector<bool>& wide, const std::vector<bool>& slip) {
    if (slip.size() != wide.size()) {
        return "the text has " + std::to_string(wide.size()) + " characters; the rectangle fits " +
               std::to_string(slip.size()) + " far better";
    }
    return "the characters' widths do not fit the text: the rectangle shows a digit or letter "
           "where it has a Chinese character, or the reverse";
}

}  // namespace

std::vector<std::string> SplitCharacters(std::string_view gbk) {
    std::vector<std::string> characters;
    for (std::size_t pos = 0; pos < gbk.size();) {
        const std::size_t length = text::CharLength(gbk, pos);
        std::string character(gbk.substr(pos, length));
        pos += length;
        if (!IsBlank(character)) characters.push_back(std::move(character));
    }
    return characters;
}

bool IsFullWidthSymbol(std::string_view character) {
    if (character.size() != 2) return false;
    const auto lead = static_cast<unsigned char>(character[0]);
    return lead >= 0xA1 && lead <= 0xA9;
}

bool HoldsControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

bool IsWellFormedGbk(std::string_view gbk) {
    for (std::size_t pos = 0; pos < gbk.size(); ++pos) {
        const auto lead = static_cast<unsigned char>(gbk[pos]);
        if (lead < 0x80) continue;
        if (lead == 0x80 || lead == 0xFF || pos + 1 >= gbk.size()) return false;
        const auto trail = static_cast<unsigned char>(gbk[++pos]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
    return true;
}

namespace {

// The foreground of a line: its extent and the places a cut may go.
struct Line {
    int first = 0;  // first and last column with foreground
    int last = 0;
    int top = 0;  // first and last row with foreground
    int bottom = 0;
    std::vector<Cut> cuts;
    int Width() const { return last - first + 1; }
    int Height() const { return bottom - top + 1; }
};

// Where the cuts go for a text of these character classes (true: wide), at
// what cost; an error when no cut fits.
struct Placement {
    std::vector<int> chosen;  // an index into the line's cuts, one per cut
    double cost = 0;
    double score = 0;
    std::string error;
    bool Ok() const { return error.empty(); }
};

Placement Place(const Line& line, const std::vector<bool>& wide) {
    Placement result;
    const int n = static_cast<int>(wide.size());
    const int lineWidth = line.Width();
    const int lineHeight = line.Height();
    std::vector<double> units;
    double totalUnits = 0;
    for (const bool w : wide) {
        units.push_back(w ? kWideUnits : kNarrowUnits);
        totalUnits += units.back();
    }
    // How many characters the foreground looks like at the line's height.
    const double seen = lineWidth / static_cast<double>(lineHeight);
    const double ratio = seen / totalUnits;
    if (n > 1 && (ratio < kLineMin || ratio > kLineMax)) {
        const long shown = std::max(1L, std::lround(seen / (totalUnits / n)));
        result.error = "the text has " + std::to_string(n) +
                       " characters, the rectangle shows about " + std::to_string(shown);
        return result;
    }
    const std::vector<Cut>& cuts = line.cuts;
    const int cutCount = static_cast<int>(cuts.size());
    if (cutCount < n - 1) {
        result.error =
            "the text has " + std::to_string(n) + " characters, the rectangle shows fewer";
        return result;
    }

    // Chooses n - 1 cuts in order, each near where the characters' widths put
    // it, with no glyph wider than a character may be. cost[k][c]: the best
    // cost of placing cut k at place c.
    const double advance = lineWidth / totalUnits;
    std::vector<double> expected(static_cast<std::size_t>(n), 0.0);
    double sum = 0;
    for (int k = 0; k + 1 < n; ++k) {
        sum += units[static_cast<std::size_t>(k)];
        expected[static_cast<std::size_t>(k)] = line.first + sum * advance;
    }
    const auto maxWidth = [&](int k) {
        return (wide[static_cast<std::size_t>(k)] ? kWideMax : kNarrowMax) * lineHeight;
    };
    const auto fits = [&](int k, int from, int to) {
        return to >= from && to - from + 1 <= maxWidth(k);
    };
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const std::size_t columns = static_cast<std::size_t>(cutCount);
    std::vector<double> cost(static_cast<std::size_t>(std::max(n - 1, 1)) * columns, kNone);
    std::vector<int> from(cost.size(), -1);
    const auto cell = [&](int k, int c) {
        return static_cast<std::size_t>(k) * columns + static_cast<std::size_t>(c);
    };
    const auto placeCost = [&](int k, const Cut& cut) {
        const double off = (cut.at - expected[static_cast<std::size_t>(k)]) / advance;
        return kPlaceWeight * off * off + cut.cost;
    };
    for (int k = 0; k + 1 < n; ++k) {
        for (int c = 0; c < cutCount; ++c) {
            const Cut& cut = cuts[static_cast<std::size_t>(c)];
            if (k == 0) {
                if (fits(0, line.first, cut.leftEnd)) cost[cell(0, c)] = placeCost(0, cut);
                continue;
            }
            double best = kNone;
            int bestFrom = -1;
            for (int p = c - 1; p >= 0; --p) {
                const Cut& before = cuts[static_cast<std::size_t>(p)];
                if (!fits(k, before.rightStart, cut.leftEnd)) {
                    if (cut.leftEnd - before.rightStart + 1 > maxWidth(k)) break;
                    continue;
                }
                if (cost[cell(k - 1, p)] < best) {
                    best = cost[cell(k - 1, p)];
                    bestFrom = p;
                }
            }
            if (bestFrom >= 0) {
                cost[cell(k, c)] = best + placeCost(k, cut);
                from[cell(k, c)] = bestFrom;
            }
        }
    }

    if (n == 1) {
        if (!fits(0, line.first, line.last)) {
            result.error = "the text has 1 character, the rectangle shows more";
        }
        return result;
    }
    double best = kNone;
    int bestLast = -1;
    for (int c = 0; c < cutCount; ++c) {
        if (cost[cell(n - 2, c)] < best &&
            fits(n - 1, cuts[static_cast<std::size_t>(c)].rightStart, line.last)) {
            best = cost[cell(n - 2, c)];
            bestLast = c;
        }
    }
    if (bestLast < 0) {
        result.error = "no cut gives each of the " + std::to_string(n) +
                       " characters a glyph of a character's width";
        return result;
    }
    result.cost = best;
    result.chosen.resize(static_cast<std::size_t>(n - 1));
    for (int k = n - 2, c = bestLast; k >= 0; c = from[cell(k, c)], --k) {
        result.chosen[static_cast<std::size_t>(k)] = c;
        const Cut& cut = cuts[static_cast<std::size_t>(c)];
        const double off = (cut.at - expected[static_cast<std::size_t>(k)]) / advance;
        result.score += kPlaceWeight * off * off + (cut.cost > 0 ? kSlipInkCut : 0.0);
    }
    return result;
}

bool IsDigit(const std::string& character) {
    return character.size() == 1 && character[0] >= '0' && character[0] <= '9';
}

// Why the glyphs of a cut cannot be these characters: one line, empty when
// they can. Widths against the line's height; and beside Chinese
// characters digits are shorter (about four fifths of their height), so a
// digit as tall as the tallest of them, or a Chinese character no taller
// than a digit, is a part of another character or another character.
std::string GlyphProblem(const std::vector<GlyphBox>& boxes,
                         const std::vector<std::string>& characters, const std::vector<bool>& wide,
                         int lineHeight) {
    int tallestWide = 0;
    int tallestDigit = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (wide[i] && !IsFullWidthSymbol(characters[i]))
            tallestWide = std::max(tallestWide, boxes[i].Height());
        if (IsDigit(characters[i])) tallestDigit = std::max(tallestDigit, boxes[i].Height());
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const GlyphBox& box = boxes[i];
        const std::string glyph = "glyph " + std::to_string(i + 1) + " is " +
                                  std::to_string(box.Width()) + " x " +
                                  std::to_string(box.Height()) + " px, ";
        if (IsFullWidthSymbol(characters[i])) continue;
        if (wide[i] && box.Width() < kWideMin * lineHeight) {
            return glyph + "too narrow for a Chinese character in a line " +
                   std::to_string(lineHeight) + " px high";
        }
        if (!IsDigit(characters[i])) {
            if (wide[i] && tallestDigit > 0 && box.Height() <= tallestDigit) {
                return glyph + "no taller than the digits beside it, not a Chinese character";
            }
            continue;
        }
        if (box.Width() > (tallestWide > 0 ? kDigitBesideWideMax : kDigitMax) * lineHeight) {
            return glyph + "too wide for a digit in a line " + std::to_string(lineHeight) +
                   " px high";
        }
        if (tallestWide > 0 && box.Height() >= kDigitTallest * tallestWide) {
            return glyph + "as tall as the Chinese characters beside it, not a digit";
        }
    }
    return {};
}

// The texts one slip away from one of these classes: a character left out
// or added, a Chinese character read as a digit or letter or the reverse,
// two neighbours of different classes swapped; and a text of one class
// throughout, of up to two characters more, for a text given in the wrong
// script altogether. Each once.
std::vector<std::vector<bool>> Slips(const std::vector<bool>& wide) {
    std::set<std::vector<bool>> slips;
    const std::size_t n = wide.size();
    for (std::size_t count = 1; count <= n + 2; ++count) {
        slips.insert(std::vector<bool>(count, true));
        slips.insert(std::vector<bool>(count, false));
    }
    for (std::size_t i = 0; i <= n; ++i) {
        if (i < n && n > 1) {
            std::vector<bool> fewer = wide;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            slips.insert(fewer);
        }
        for (const bool added : {true, false}) {
            std::vector<bool> more = wide;
            more.insert(more.begin() + static_cast<std::ptrdiff_t>(i), added);
            slips.insert(more);
        }
        if (i < n) {
            std::vector<bool> other = wide;
            other[i] = !other[i];
            slips.insert(other);
        }
        if (i + 1 < n && wide[i] != wide[i + 1]) {
            std::vector<bool> swapped = wide;
            swapped[i] = wide[i + 1];
            swapped[i + 1] = wide[i];
            slips.insert(swapped);
        }
    }
    slips.erase(wide);
    return {slips.begin(), slips.end()};
}

}  // namespace

CutResult CutGlyphs(const std::vector<std::uint8_t>& mask, int width, int height,
                    const std::vector<std::string>& characters) {
    CutResult result;
    const int n = static_cast<int>(characters.size());
    if (n == 0) {
        result.error = "the text has no character";
        return result;
    }
    if (width <= 0 || height <= 0 ||
        mask.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        result.error = "nothing in the rectangle is foreground with this colour";
        return result;
    }
    const auto at = [&](int x, int y) {
        return mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)] != 0;
    };

    std::vector<int> columnInk(static_cast<std::size_t>(width), 0);
    Line line;
    line.top = height;
    line.bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!at(x, y)) continue;
            ++columnInk[static_cast<std::size_t>(x)];
            line.top = std::min(line.top, y);
            line.bottom = y;
        }
    }
    if (line.bottom < 0) {
        result.error = "nothing in the rectangle is foreground with this colour";
        return result;
    }
    while (columnInk[static_cast<std::size_t>(line.first)] == 0) ++line.first;
    line.last = width - 1;
    while (columnInk[static_cast<std::size_t>(line.last)] == 0) --line.last;

    // The places a cut may go: one in each run of empty columns, and between
    // any two columns with foreground, at a cost.
    for (int x = line.first + 1; x <= line.last; ++x) {
        const std::size_t ux = static_cast<std::size_t>(x);
        if (columnInk[ux] == 0) {
            int end = x;
            while (columnInk[static_cast<std::size_t>(end) + 1] == 0) ++end;
            line.cuts.push_back({x - 1, end + 1, (x + end + 1) / 2.0, 0.0});
            x = end;
            continue;
        }
        if (columnInk[ux - 1] == 0) continue;
        int broken = 0;
        for (int y = line.top; y <= line.bottom; ++y) broken += at(x - 1, y) && at(x, y);
        line.cuts.push_back(
            {x - 1, x, static_cast<double>(x), kInkCutCost + kBrokenRowCost * broken});
    }

    std::vector<bool> wide;
    for (const std::string& character : characters) wide.push_back(IsWide(character));
    const Placement placed = Place(line, wide);
    if (!placed.Ok()) {
        result.error = placed.error;
        return result;
    }
    // A text one slip away that the picture fits far better is what it shows;
    // unless the text holds punctuation, whose ink fits a narrow glyph.
    if (std::none_of(characters.begin(), characters.end(), IsFullWidthSymbol)) {
        for (const std::vector<bool>& slip : Slips(wide)) {
            const Placement other = Place(line, slip);
            if (!other.Ok() || other.score + kSlipMargin >= placed.score) continue;
            result.error = SlipReason(wide, slip);
            return result;
        }
    }

    for (int k = 0; k < n; ++k) {
        const std::size_t uk = static_cast<std::size_t>(k);
        const int left =
            k == 0 ? line.first
                   : line.cuts[static_cast<std::size_t>(placed.chosen[uk - 1])].rightStart;
        const int right =
            k == n - 1 ? line.last : line.cuts[static_cast<std::size_t>(placed.chosen[uk])].leftEnd;
        GlyphBox box{width, height, -1, -1};
        for (int y = line.top; y <= line.bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (!at(x, y)) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
        result.boxes.push_back(box);
    }
    result.error = GlyphProblem(result.boxes, characters, wide, line.Height());
    if (!result.Ok()) result.boxes.clear();
    return result;
}

}  // namespace kelvane::glyphs
