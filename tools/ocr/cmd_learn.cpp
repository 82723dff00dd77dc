// kelvane-ocr learn: cuts the game's own text into glyphs and adds the ones
// the dictionary does not hold yet, from one rectangle of a picture (or of
// the live screen), or from every sample of a plan. The dictionary keeps its
// form (plain, or enciphered with its password) and is replaced in one step;
// on any error it is left as it was.
#include <iostream>
#include <vector>

#include "glyphs/dictionary_file.h"
#include "ocr/commands.h"
#include "ocr/picture_source.h"
#include "ocr/plan_file.h"

namespace kelvane::ocr {

namespace {

constexpr OptionSpec kLearnOptions[] = {
    {"--dict"}, {"--password"}, {"--colour"},        {"--text"},
    {"--rect"}, {"--plan"},     {"--invert", false}, {"--screen", false},
};

int Print(const std::string& line) {
    std::cout << line << '\n';
    std::cout.flush();
    return std::cout ? kExitOk : Fail("learn: cannot write the result");
}

int Save(const glyphs::DictionaryFile& file, int added) {
    std::string error;
    // Nothing new leaves the file as it was (and makes no empty one).
    if (added > 0 && !glyphs::SaveDictionaryFile(file, error)) return Fail("learn: " + error);
    return kExitOk;
}

int LearnPlan(const Arguments& arguments, glyphs::DictionaryFile& file) {
    for (const char* single : {"--colour", "--text", "--rect", "--invert", "--screen"}) {
        if (arguments.Has(single)) {
            return Fail(std::string("learn: ") + single + " is not taken with --plan");
        }
    }
    if (!arguments.positional.empty()) return Fail("learn: --plan takes no picture");
    std::vector<glyphs::PlanSample> samples;
    std::string error;
    if (!ReadPlan(*arguments.Get("--plan"), samples, error)) return Fail("learn: " + error);

    PictureCache pictures;
    int added = 0;
    int refused = 0;
    for (const glyphs::PlanSample& sample : samples) {
        const engine::CaptureBuffer* picture = pictures.Get(sample.picture, error);
        if (picture == nullptr) return Fail("learn: " + SampleName(sample) + ": " + error);
        const glyphs::SampleCut cut =
            glyphs::CutSample(*picture, sample.area, sample.colour, 0, sample.text);
        if (!cut.Ok()) {
            Warn("learn: " + SampleName(sample) + " " + sample.textUtf8 + ": " + cut.error);
            ++refused;
            continue;
        }
        added += file.book.Add(cut.glyphs).added;
    }
    if (const int code = Save(file, added); code != kExitOk) return code;
    return Print("learned " + std::to_string(samples.size()) +
                 " samples: " + std::to_string(added) + " glyphs added, " +
                 std::to_string(refused) + " samples refused");
}

int LearnOne(const Arguments& arguments, glyphs::DictionaryFile& file) {
    const auto colour = arguments.Get("--colour");
    if (!colour || colour->empty()) return Fail("learn: --colour SPEC is required");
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
    const glyphs::GlyphBook::Added added = file.book.Add(cut.glyphs);
    if (const int code = Save(file, added.added); code != kExitOk) return code;
    return Print("learned " + std::to_string(cut.glyphs.size()) + " glyphs (" +
                 std::to_string(added.added) + " new, " + std::to_string(added.known) +
                 " known) for " + *textUtf8);
}

}  // namespace

int RunLearn(const std::vector<std::string>& args) {
    Arguments arguments;
    std::string error;
    if (!ParseArguments(args, kLearnOptions, arguments, error)) return Fail("learn: " + error);
    const auto dictionary = arguments.Get("--dict");
    if (!dictionary || dictionary->empty()) return Fail("learn: --dict FILE is required");
    glyphs::DictionaryFile file;
    if (!glyphs::OpenDictionaryFile(*dictionary, DictionaryPassword(arguments), file, error)) {
        return Fail("learn: " + error);
    }
    return arguments.Has("--plan") ? LearnPlan(arguments, file) : LearnOne(arguments, file);
}

}  // namespace kelvane::ocr
