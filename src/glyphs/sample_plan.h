// Sample plans: one sample a line, "IMAGE X1,Y1,X2,Y2 COLOUR TEXT" (UTF-8),
// the picture's path relative to the plan's folder, the text the rest of the
// line. Blank lines and lines starting with "#" are skipped.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/capture_buffer.h"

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
// or that GBK cannot hold, one that holds a control character, has no
// character or more than a sample may hold.
bool ParsePlan(std::string_view plan, std::vector<PlanSample>& samples, std::string& error);

// Plan files larger than this are not read.
inline constexpr std::size_t kMaxPlanFileBytes = 64u << 20;

// Reads and parses the plan file at `planPath` (UTF-8) and makes each
// picture's path relative to the plan's folder. False, with a one-line
// reason, when the plan cannot be read, a line is malformed or a picture it
// names is not a readable regular file.
bool ReadPlanFile(const std::string& planPath, std::vector<PlanSample>& samples,
                  std::string& error);

// "line N (PICTURE)" for messages.
std::string SampleName(const PlanSample& sample);

// The picture at a path (UTF-8), or nothing with a one-line reason.
using PictureLookup =
    std::function<const engine::CaptureBuffer*(const std::string& path, std::string& error)>;

struct PlanCut {
    std::vector<LearnedSample> samples;  // every sample that was cut, in order
    int refused = 0;
    std::vector<std::string> refusals;  // one line each: the sample and why
};

// Cuts every sample of a plan. A sample that cannot be cut is refused and
// adds nothing; a picture that cannot be read makes it false, with a
// one-line reason.
bool CutPlanSamples(const std::vector<PlanSample>& samples, const PictureLookup& pictures,
                    PlanCut& cut, std::string& error);

}  // namespace kelvane::glyphs
