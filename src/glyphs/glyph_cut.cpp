#include "glyphs/glyph_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!at(x, y)) continue;
            ++columnInk[static_cast<std::size_t>(x)];
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (bottom < 0) {
        result.error = "nothing in the rectangle is foreground with this colour";
        return result;
    }
    int first = 0;
    while (columnInk[static_cast<std::size_t>(first)] == 0) ++first;
    int last = width - 1;
    while (columnInk[static_cast<std::size_t>(last)] == 0) --last;
    const int lineWidth = last - first + 1;
    const int lineHeight = bottom - top + 1;

    std::vector<double> units;
    double totalUnits = 0;
    for (const std::string& character : characters) {
        units.push_back(IsWide(character) ? kWideUnits : kNarrowUnits);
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

    // The places a cut may go: one in each run of empty columns, and between
    // any two columns with foreground, at a cost.
    std::vector<Cut> cuts;
    for (int x = first + 1; x <= last; ++x) {
        const std::size_t ux = static_cast<std::size_t>(x);
        if (columnInk[ux] == 0) {
            int end = x;
            while (columnInk[static_cast<std::size_t>(end) + 1] == 0) ++end;
            cuts.push_back({x - 1, end + 1, (x + end + 1) / 2.0, 0.0});
            x = end;
            continue;
        }
        if (columnInk[ux - 1] == 0) continue;
        int broken = 0;
        for (int y = top; y <= bottom; ++y) broken += at(x - 1, y) && at(x, y);
        cuts.push_back({x - 1, x, static_cast<double>(x), kInkCutCost + kBrokenRowCost * broken});
    }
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
        expected[static_cast<std::size_t>(k)] = first + sum * advance;
    }
    const auto maxWidth = [&](int k) {
        const bool wide = IsWide(characters[static_cast<std::size_t>(k)]);
        return (wide ? kWideMax : kNarrowMax) * lineHeight;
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
                if (fits(0, first, cut.leftEnd)) cost[cell(0, c)] = placeCost(0, cut);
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

    std::vector<int> chosen;
    if (n > 1) {
        double best = kNone;
        int bestLast = -1;
        for (int c = 0; c < cutCount; ++c) {
            if (cost[cell(n - 2, c)] < best &&
                fits(n - 1, cuts[static_cast<std::size_t>(c)].rightStart, last)) {
                best = cost[cell(n - 2, c)];
                bestLast = c;
            }
        }
        if (bestLast < 0) {
            result.error = "no cut gives each of the " + std::to_string(n) +
                           " characters a glyph of a character's width";
            return result;
        }
        chosen.resize(static_cast<std::size_t>(n - 1));
        for (int k = n - 2, c = bestLast; k >= 0; c = from[cell(k, c)], --k) {
            chosen[static_cast<std::size_t>(k)] = c;
        }
    } else if (!fits(0, first, last)) {
        result.error = "the text has 1 character, the rectangle shows more";
        return result;
    }

    for (int k = 0; k < n; ++k) {
        const int left = k == 0 ? first : cuts[static_cast<std::size_t>(chosen[k - 1])].rightStart;
        const int right = k == n - 1 ? last : cuts[static_cast<std::size_t>(chosen[k])].leftEnd;
        GlyphBox box{width, height, -1, -1};
        for (int y = top; y <= bottom; ++y) {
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
    return result;
}

}  // namespace kelvane::glyphs
