// kelvane-ocr learn: cuts the game's own text into glyphs and adds the ones
// the dictionary does not hold yet, from one rectangle of a picture (or of
// the live screen), or from every sample of a plan. The samples are cut
// first; then, under the dictionary's lock, the file is read as it is now,
// the glyphs merged in and the file replaced in one step in its form (plain,
// or enciphered with its password). On any error it is left as it was.
//
// Exit codes: 0 when every sample was learned or already known, 1 when a
// plan had samples refused (the others are learned), 2 for bad input (a
// malformed plan, a file that cannot be read or written, a refused single
// sample).
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "engine/dictionary.h"
#include "glyphs/dictionary_file.h"
#include "glyphs/sample_plan.h"
#include "ocr/commands.h"
#include "ocr/picture_source.h"
#include "platform/files.h"
#include "text/gbk.h"

namespace kelvane::ocr {

namespace {

constexpr OptionSpec kLearnOptions[] = {
    {"--dict"}, {"--password"}, {"--colour"},        {"--text"},
    {"--rect"}, {"--plan"},     {"--invert", false}, {"--screen", false},
};

// Adds the samples' glyphs to the dictionary as it is now; false after
// saying why.
bool Merge(const Arguments& arguments, const std::vector<glyphs::LearnedSample>& learned,
           glyphs::DictionaryMerge& merge) {
    std::string error;
    if (!glyphs::MergeIntoDictionaryFile(*arguments.Get("--dict"), DictionaryPassword(arguments),
                                         std::nullopt, learned, merge, error)) {
        Fail("learn: " + error);
        return false;
    }
    if (merge.added.skipped > 0) {
        Warn("learn: " + std::to_string(merge.added.skipped) +
             " of the glyphs added bring in more than the " +
             std::to_string(engine::kMaxGlyphSizes) + " glyph sizes or " +
             std::to_string(engine::kMaxEntries) +
             " entries that recognition reads; it will skip them");
    }
    return true;
}

bool Print(const std::string& line) {
    std::cout << line << '\n';
    std::cout.flush();
    if (!std::cout) Fail("learn: cannot write the result");
    return static_cast<bool>(std::cout);
}

int LearnPlan(const Arguments& arguments) {
    for (const char* single : {"--colour", "--text", "--rect", "--invert", "--screen"}) {
        if (arguments.Has(single)) {
            return Fail(std::string("learn: ") + single + " is not taken with --plan");
        }
    }
    if (!arguments.positional.empty()) return Fail("learn: --plan takes no picture");
    std::vector<glyphs::PlanSample> samples;
    std::string error;
    if (!glyphs::ReadPlanFile(*arguments.Get("--plan"), samples, error)) {
        return Fail("learn: " + error);
    }
    PictureCache pictures;
    glyphs::PlanCut cut;
    const auto lookup = [&pictures](const std::string& path, std::string& why) {
        return pictures.Get(path, why);
    };
    if (!glyphs::CutPlanSamples(samples, lookup, cut, error)) return Fail("learn: " + error);
    glyphs::DictionaryMerge merge;
    if (!Merge(arguments, cut.samples, merge)) return kExitBadInput;
    for (const std::string& refusal : cut.refusals) Warn("learn: " + refusal);
    for (const std::string& refusal : merge.refusals) Warn("learn: " + refusal);
    const std::size_t refused = cut.refusals.size() + merge.refusals.size();
    if (!Print("learned " + std::to_string(samples.size()) +
               " samples: " + std::to_string(merge.added.added) + " glyphs added, " +
               std::to_string(refused) + " samples refused")) {
        return kExitBadInput;
    }
    return refused == 0 ? kExitOk : kExitNotFound;
}

int LearnOne(const Arguments& arguments) {
    const auto colour = arguments.Get("--colour");
    if (!colour || colour->empty()) return Fail("learn: --colour DESC is required");
    const auto textUtf8 = arguments.Get("--text");
    if (!textUtf8) return Fail("learn: --text TEXT is required");
    std::string colourGbk;
    std::string text;
    if (!ArgumentToGbk(*colour, colourGbk)) {
        return Fail("learn: --colour holds characters GBK cannot hold");
    }
    std::string error;
    if (!CheckColour(colourGbk, error)) return Fail("learn: --colour: " + error);
    if (!ArgumentToGbk(*textUtf8, text)) return Fail("learn: --text is not GBK");
    // Refused before a picture is read: nothing of such a text is learned.
    if (const std::string problem = glyphs::SampleTextProblem(text); !problem.empty()) {
        return Fail("learn: --text: " + problem);
    }

    const bool live = arguments.Has("--screen");
    if (arguments.positional.size() != (live ? 0u : 1u)) {
        return Fail(live ? "learn: --screen reads the display; no picture is taken"
                         : "learn: one picture expected (IMAGE.png or --screen)");
    }
    engine::CaptureBuffer picture;
    if (!(live ? GrabScreen(picture, error)
               : ReadPicture(arguments.positional[0], picture, error))) {
        return Fail("learn: " + error);
    }
    glyphs::Area area{0, 0, picture.width - 1, picture.height - 1};
    if (const auto rect = arguments.Get("--rect")) {
        Rect parsed;
        if (!ParseRect(*rect, parsed, error)) return Fail("learn: " + error);
        area = {parsed.x1, parsed.y1, parsed.x2, parsed.y2};
    }
    const glyphs::SampleCut cut =
        glyphs::CutSample(picture, area, colourGbk, arguments.Has("--invert") ? 1 : 0, text);
    if (!cut.Ok()) return Fail("learn: " + cut.error);
    glyphs::DictionaryMerge merge;
    if (!Merge(arguments, {{text::ShortenedUtf8(*textUtf8, 40), cut.glyphs}}, merge)) {
        return kExitBadInput;
    }
    if (!merge.refusals.empty()) return Fail("learn: " + merge.refusals.front());
    return Print("learned " + std::to_string(cut.glyphs.size()) + " glyphs (" +
                 std::to_string(merge.added.added) + " new, " + std::to_string(merge.added.known) +
                 " known) for " + *textUtf8)
               ? kExitOk
               : kExitBadInput;
}

}  // namespace

int RunLearn(const std::vector<std::string>& args) {
    Arguments arguments;
    std::string error;
    if (!ParseArguments(args, kLearnOptions, arguments, error)) return Fail("learn: " + error);
    const auto dictionary = arguments.Get("--dict");
    if (!dictionary || dictionary->empty()) return Fail("learn: --dict FILE is required");
    // A dictionary that is there but no regular file (a FIFO, a device, a
    // folder) is refused before any picture is read or cut.
    std::error_code code;
    const std::filesystem::file_type type =
        std::filesystem::status(platform::PathFromUtf8(*dictionary), code).type();
    if (type != std::filesystem::file_type::not_found &&
        type != std::filesystem::file_type::regular) {
        return Fail("learn: " + *dictionary + " is not a regular file");
    }
    return arguments.Has("--plan") ? LearnPlan(arguments) : LearnOne(arguments);
}

}  // namespace kelvane::ocr
