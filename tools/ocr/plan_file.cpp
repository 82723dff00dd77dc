#include "ocr/plan_file.h"

#include "ocr/commands.h"
#include "platform/files.h"

namespace kelvane::ocr {

bool ReadPlan(const std::string& planPath, std::vector<glyphs::PlanSample>& samples,
              std::string& error) {
    const auto plan = ReadWholeFile(planPath, kMaxTextFileBytes, error);
    if (!plan) {
        error = "plan: " + error;
        return false;
    }
    if (!glyphs::ParsePlan(*plan, samples, error)) return false;
    const std::filesystem::path folder = platform::PathFromUtf8(planPath).parent_path();
    for (glyphs::PlanSample& sample : samples) {
        const std::filesystem::path picture = platform::PathFromUtf8(sample.picture);
        sample.picture = platform::PathToUtf8(picture.is_absolute() ? picture : folder / picture);
        std::error_code reason;
        const auto status = std::filesystem::status(platform::PathFromUtf8(sample.picture), reason);
        const std::string where = "plan line " + std::to_string(sample.line) + ": ";
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            error = where + "picture " + sample.picture + " is not a regular file";
            return false;
        }
        if (!IsReadableFile(sample.picture)) {
            error = where + "cannot read picture " + sample.picture;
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
