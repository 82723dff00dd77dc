#include "glyphs/sample_plan.h"

#include <charconv>

#include "engine/colour.h"
#include "glyphs/glyph_cut.h"
#include "platform/files.h"
#include "text/gbk.h"

namespace kelvane::glyphs {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// The next blank-separated word of `line` from `pos`, moving `pos` past it.
std::string_view NextWord(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !IsSpace(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

bool ParseArea(std::string_view text, Area& area) {
    int values[4] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return false;
            ++at;
        }
        const auto [next, failure] = std::from_chars(at, end, values[i]);
        if (failure != std::errc() || next == at) return false;
        at = next;
    }
    if (at != end) return false;
    area = {values[0], values[1], values[2], values[3]};
    return true;
}

}  // namespace

bool ParsePlan(std::string_view plan, std::vector<PlanSample>& samples, std::string& error) {
    samples.clear();
    int number = 0;
    for (std::size_t pos = 0; pos < plan.size();) {
        std::size_t end = plan.find('\n', pos);
        if (end == std::string_view::npos) end = plan.size();
        std::string_view line = plan.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        std::size_t at = 0;
        const std::string_view picture = NextWord(line, at);
        if (picture.empty() || picture.front() == '#') continue;
        const std::string where = "plan line " + std::to_string(number) + ": ";
        const std::string_view rectangle = NextWord(line, at);
        const std::string_view colour = NextWord(line, at);
        while (at < line.size() && IsSpace(line[at])) ++at;
        std::string_view textUtf8 = line.substr(at);
        while (!textUtf8.empty() && IsSpace(textUtf8.back())) textUtf8.remove_suffix(1);
        if (textUtf8.empty()) {
            error = where + "expected IMAGE X1,Y1,X2,Y2 COLOUR TEXT";
            return false;
        }
        if (HoldsControlCharacter(textUtf8)) {
            error = where + "the text holds a control character";
            return false;
        }
        // Four UTF-8 bytes a character at most: a longer text could not be
        // held in a sample anyway, and is not converted.
        if (textUtf8.size() > 4 * kMaxSampleTextBytes) {
            error = where + "the text is longer than a line of the game's text";
            return false;
        }
        PlanSample sample;
        sample.line = number;
        sample.picture = std::string(picture);
        if (!ParseArea(rectangle, sample.area)) {
            error = where + "'" + text::ShortenedUtf8(rectangle, 40) + "' is not X1,Y1,X2,Y2";
            return false;
        }
        if (!text::Utf8ToGbk(colour, sample.colour)) {
            error = where + "the colour is not UTF-8 that GBK can hold";
            return false;
        }
        if (!sample.colour.starts_with('#') &&
            engine::ColourItemCount(sample.colour) > engine::kMaxColourItems) {
            error = where + "the colour list holds more than " +
                    std::to_string(engine::kMaxColourItems) + " colours";
            return false;
        }
        if (!text::Utf8ToGbk(textUtf8, sample.text)) {
            error = where + "the text is not UTF-8 that GBK can hold";
            return false;
        }
        if (SplitCharacters(sample.text).empty()) {
            error = where + "the text has no character";
            return false;
        }
        if (const std::string problem = SampleTextProblem(sample.text); !problem.empty()) {
            error = where + problem;
            return false;
        }
        sample.textUtf8 = std::string(textUtf8);
        samples.push_back(std::move(sample));
    }
    return true;
}

bool ReadPlanFile(const std::string& planPath, std::vector<PlanSample>& samples,
                  std::string& error) {
    const std::filesystem::path path = platform::PathFromUtf8(planPath);
    std::string plan;
    std::error_code reason;
    switch (platform::ReadRegularFile(path, kMaxPlanFileBytes, plan, reason)) {
        case platform::FileRead::kRead:
            break;
        case platform::FileRead::kMissing:
            error = "plan: cannot read " + planPath + ": no such file";
            return false;
        case platform::FileRead::kNotRegular:
            error = "plan: " + planPath + " is not a regular file";
            return false;
        case platform::FileRead::kTooLarge:
            error = "plan: " + planPath + " is larger than " +
                    std::to_string(kMaxPlanFileBytes >> 20) + " MiB";
            return false;
        case platform::FileRead::kFailed:
            error = "plan: cannot read " + planPath + ": " + reason.message();
            return false;
    }
    if (!ParsePlan(plan, samples, error)) return false;
    const std::filesystem::path folder = path.parent_path();
    for (PlanSample& sample : samples) {
        const std::filesystem::path picture = platform::PathFromUtf8(sample.picture);
        sample.picture = platform::PathToUtf8(picture.is_absolute() ? picture : folder / picture);
        const auto status = std::filesystem::status(platform::PathFromUtf8(sample.picture), reason);
        const std::string where = "plan line " + std::to_string(sample.line) + ": ";
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            error = where + "picture " + sample.picture + " is not a regular file";
            return false;
        }
        if (!platform::IsReadableFile(platform::PathFromUtf8(sample.picture))) {
            error = where + "cannot read picture " + sample.picture;
            return false;
        }
    }
    return true;
}

std::string SampleName(const PlanSample& sample) {
    const std::string name =
        platform::PathToUtf8(platform::PathFromUtf8(sample.picture).filename());
    return "line " + std::to_string(sample.line) + " (" + name + ")";
}

bool CutPlanSamples(const std::vector<PlanSample>& samples, const PictureLookup& pictures,
                    PlanCut& cut, std::string& error) {
    cut = {};
    for (const PlanSample& sample : samples) {
        const engine::CaptureBuffer* picture = pictures(sample.picture, error);
        if (picture == nullptr) {
            error = SampleName(sample) + ": " + error;
            return false;
        }
        SampleCut one = CutSample(*picture, sample.area, sample.colour, 0, sample.text);
        const std::string name =
            SampleName(sample) + " " + text::ShortenedUtf8(sample.textUtf8, 40);
        if (!one.Ok()) {
            cut.refusals.push_back(name + ": " + one.error);
            ++cut.refused;
            continue;
        }
        cut.samples.push_back({name, std::move(one.glyphs)});
    }
    return true;
}

}  // namespace kelvane::glyphs
