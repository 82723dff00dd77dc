// Sample plans: one sample a line, "IMAGE X1,Y1,X2,Y2 COLOUR TEXT" (UTF-8),
// the picture's path relative to the plan's folder, the text the rest of the
// line. Blank lines and lines starting with "#" are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "glyphs/learning.h"

namespace kelvane::glyphs {

struct PlanSample {
    int line = 0;         // 1-based line number in the plan
    std::string picture;  // UTF-8, as written in the plan
    Area area;
    std::string colour;    // GBK
    std::string text;      // GBK, as written (blanks kept)
    std::string textUtf8;  // for messages
};

// Parses a whole plan. False, with a one-line reason naming the line, for a
// malformed line: too few fields, a bad rectangle, a text that is not UTF-8
// or that GBK cannot hold, or one that has no character.
bool ParsePlan(std::string_view plan, std::vector<PlanSample>& samples, std::string& error);

}  // namespace kelvane::glyphs
