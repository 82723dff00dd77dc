// A sample plan read from its file, with each picture's path made relative
// to the plan's folder; what learn --plan and check share.
#pragma once

#include <string>
#include <vector>

#include "glyphs/sample_plan.h"

namespace kelvane::ocr {

// False, with a one-line reason, when the plan cannot be read, a line is
// malformed or a picture it names is missing; then nothing is learned.
bool ReadPlan(const std::string& planPath, std::vector<glyphs::PlanSample>& samples,
              std::string& error);

// "line N (PICTURE)" for messages.
std::string SampleName(const glyphs::PlanSample& sample);

}  // namespace kelvane::ocr
