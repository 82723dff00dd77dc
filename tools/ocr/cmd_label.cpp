// kelvane-ocr label: finds the lines of text in the places the features read
// on each picture and proposes, for each, the roster name it shows. The
// named lines come out as a learning plan on standard output; each refused
// line is one line on standard error with the reason. Nothing is learned.
// The pictures are one run: the glyphs of lines named on any of them help
// name refused lines on all (labelling.h).
//
// Exit codes: 0 when every line found was named, 1 when some were refused,
// 2 for bad input (a roster or picture that cannot be read, a bad option);
// then nothing is written on standard output.
#include <filesystem>
#include <iostream>
#include <sstream>

#include "label/labelling.h"
#include "ocr/commands.h"
#include "ocr/picture_source.h"
#include "platform/files.h"

namespace kelvane::ocr {

namespace {

constexpr OptionSpec kLabelOptions[] = {{"--roster"}, {"--region"}};

std::string Box(const glyphs::Area& box) {
    return std::to_string(box.x1) + "," + std::to_string(box.y1) + "," + std::to_string(box.x2) +
           "," + std::to_string(box.y2);
}

// The picture's absolute path, which a plan anywhere can name; nothing when
// it holds a blank, which ends a plan's first field.
std::optional<std::string> PlanPicture(const std::string& path) {
    std::error_code code;
    const std::filesystem::path absolute =
        std::filesystem::absolute(platform::PathFromUtf8(path), code);
    if (code) return std::nullopt;
    const std::string utf8 = platform::PathToUtf8(absolute.lexically_normal());
    if (utf8.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
    return utf8;
}

}  // namespace

int RunLabel(const std::vector<std::string>& args) {
    Arguments arguments;
    std::string error;
    if (!ParseArguments(args, kLabelOptions, arguments, error)) return Fail("label: " + error);
    const auto rosterPath = arguments.Get("--roster");
    if (!rosterPath || rosterPath->empty()) return Fail("label: --roster LIST is required");
    const std::string region = arguments.Get("--region").value_or("all");
    const std::vector<label::Place> places = label::PlacesNamed(region);
    if (places.empty()) {
        return Fail("label: --region is shop, level, item or all, not '" + region + "'");
    }
    if (arguments.positional.empty()) return Fail("label: no picture given");
    std::vector<std::string> planPictures;
    for (const std::string& picture : arguments.positional) {
        if (!IsReadableFile(picture)) return Fail("label: cannot read " + picture);
        const auto named = PlanPicture(picture);
        if (!named) return Fail("label: a plan cannot name " + picture + " (it holds a blank)");
        planPictures.push_back(*named);
    }
    label::Roster roster;
    if (!label::LoadRoster(*rosterPath, roster, error)) return Fail("label: " + error);
    label::LineReader reader;
    if (!reader.Ready()) return Fail("label: " + reader.Error());

    // The plan is written only once every picture has been read, so bad
    // input leaves no half plan behind; the lines named on any picture help
    // name those of the others.
    label::Labeller labeller(reader, places, roster);
    for (const std::string& path : arguments.positional) {
        engine::CaptureBuffer picture;
        if (!ReadPicture(path, picture, error)) return Fail("label: " + error);
        labeller.Add(picture);
    }
    std::ostringstream plan;
    int named = 0;
    int refused = 0;
    const std::vector<std::vector<label::Proposal>> labelled = labeller.Finish();
    for (std::size_t i = 0; i < labelled.size(); ++i) {
        for (const label::Proposal& proposal : labelled[i]) {
            if (proposal.name) {
                plan << planPictures[i] << ' ' << Box(proposal.box) << ' ' << proposal.colour << ' '
                     << proposal.name->utf8 << '\n';
                ++named;
            } else {
                Warn("label: refused " + arguments.positional[i] + " " + Box(proposal.box) + " (" +
                     proposal.place + "): " + proposal.refusal);
                ++refused;
            }
        }
    }
    std::cout << plan.str();
    std::cout.flush();
    if (!std::cout) return Fail("label: cannot write the plan");
    Warn("label: " + std::to_string(named + refused) + " lines on " +
         std::to_string(arguments.positional.size()) + " pictures: " + std::to_string(named) +
         " named, " + std::to_string(refused) + " refused");
    return refused == 0 ? kExitOk : kExitNotFound;
}

}  // namespace kelvane::ocr
