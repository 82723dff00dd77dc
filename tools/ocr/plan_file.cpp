#include "ocr/plan_file.h"

#include "ocr/commands.h"
#include "platform/files.h"

namespace kelvane::ocr {

bool ReadPlan(const std::string& planPath, std::vector<glyphs::PlanSample>& samples,
              std::string& error) {
    const auto plan = ReadWholeFile(planPath);
    if (!plan) {
        error = "cannot read plan " + planPath;
        return false;
    }
    if (!glyphs::ParsePlan(*plan, samples, error)) return false;
    const std::filesystem::path folder = platform::PathFromUtf8(planPath).parent_path();
    for (glyphs::PlanSample& sample : samples) {
        const std::filesystem::path picture = platform::PathFromUtf8(sample.picture);
        sample.picture = platform::PathToUtf8(picture.is_absolute() ? picture : folder / picture);
        if (!IsReadableFile(sample.picture)) {
            error = "plan line " + std::to_string(sample.line) + ": cannot read picture " +
                    sample.picture;
            return false;
        }
    }
    return true;
}

std::string SampleName(const glyphs::PlanSample& sample) {
    const std::string name =
        platform::PathToUtf8(platform::PathFromUtf8(sample.picture).filename());
    return "line " + std::to_string(sample.line) + " (" + name + ")";
}

}  // namespace kelvane::ocr
