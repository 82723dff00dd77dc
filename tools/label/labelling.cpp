#include "label/labelling.h"

#include <algorithm>

#include "engine/dictionary.h"
#include "engine/recognition.h"
#include "label/name_choice.h"
#include "label/text_lines.h"
#include "text/gbk.h"

namespace kelvane::label {

namespace {

bool Overlap(const glyphs::Area& a, const glyphs::Area& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

}  // namespace

const std::vector<Place>& AllPlaces() {
    static const std::vector<Place> places = {
        {"level", features::kLevelBand, NameKind::kLevel},
        {"item", features::kItemName, NameKind::kItem},
        {"shop", features::kShopNames, NameKind::kChampion},
    };
    return places;
}

std::vector<Place> PlacesNamed(std::string_view name) {
    if (name == "all") return AllPlaces();
    for (const Place& place : AllPlaces()) {
        if (name == place.name) return {place};
    }
    return {};
}

glyphs::Area PlaceArea(const features::TextRegion& region, const engine::CaptureBuffer& picture) {
    const int lastX = picture.width - 1;
    const int lastY = picture.height - 1;
    return {std::clamp(region.x1, 0, std::max(lastX, 0)),
            std::clamp(region.y1, 0, std::max(lastY, 0)),
            region.x2 < region.x1 ? lastX : std::min(region.x2, lastX),
            region.y2 < region.y1 ? lastY : std::min(region.y2, lastY)};
}

namespace {

// The features' similarity: the glyphs are read as the overlay reads them.
constexpr float kGlyphSimilarity = 0.95f;
// The tolerant comparison places a glyph up to a pixel off the foreground
// it matched; an unknown character leaves far more than that uncovered.
constexpr int kCoverSlack = 1;

struct GlyphRead {
    const RosterName* name = nullptr;
    std::string text;           // UTF-8, what the glyphs read
    bool unknownGlyph = false;  // foreground no glyph read covers
};

// Reads a line's pixels with the learned glyphs: a name when they read
// exactly one of `names`, cover every foreground pixel and no recogniser
// read names another name.
GlyphRead ReadWithGlyphs(engine::DictionarySlot& slot, const engine::CaptureBuffer& pixels,
                         const Proposal& proposal, const std::vector<const RosterName*>& names) {
    GlyphRead result;
    engine::CaptureBuffer copy = pixels;  // recognition binarises what it reads
    std::vector<engine::GlyphRecord> records;
    const std::string gbk =
        engine::RecognizePicture(slot, copy, proposal.colour, kGlyphSimilarity, {}, 0, &records);
    if (gbk.empty()) return result;
    text::GbkToUtf8(gbk, result.text);
    engine::CaptureBuffer binarised = pixels;
    const engine::ForegroundMask mask = engine::Binarize(binarised, proposal.colour, 0);
    for (int y = 0; y < pixels.height && !result.unknownGlyph; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (!mask[static_cast<std::size_t>(y) * pixels.width + x]) continue;
            const bool covered =
                std::any_of(records.begin(), records.end(), [&](const engine::GlyphRecord& g) {
                    return x >= g.left - kCoverSlack && x <= g.right + kCoverSlack &&
                           y >= g.top - kCoverSlack && y <= g.bottom + kCoverSlack;
                });
            if (!covered) {
                result.unknownGlyph = true;
                break;
            }
        }
    }
    if (result.unknownGlyph) return result;
    const auto named = std::find_if(names.begin(), names.end(),
                                    [&](const RosterName* name) { return name->gbk == gbk; });
    if (named == names.end() ||
        !FitsLine(NameCharacters((*named)->utf8), proposal.widthInHeights)) {
        return result;
    }
    for (const RosterName* other : NamesRead(proposal.reads, proposal.widthInHeights, names)) {
        if (other != *named) return result;
    }
    result.name = *named;
    return result;
}

}  // namespace

struct Labeller::State {
    ReadLine read;
    std::vector<Place> places;
    const Roster& roster;
    std::vector<std::vector<Proposal>> pictures;
    struct Refused {
        std::size_t picture = 0;
        std::size_t line = 0;
        engine::CaptureBuffer pixels;  // the line's box
        std::vector<const RosterName*> names;
        GlyphRead lastRead;
    };
    std::vector<Refused> refused;
    glyphs::GlyphBook book;

    void Learn(const engine::CaptureBuffer& picture, const glyphs::Area& box,
               const std::string& colour, const RosterName& name) {
        const glyphs::SampleCut cut = glyphs::CutSample(picture, box, colour, 0, name.gbk);
        if (cut.Ok()) book.Add(cut.glyphs);
    }
};

Labeller::Labeller(LineReader& reader, std::vector<Place> places, const Roster& roster)
    : Labeller([&reader](const engine::CaptureBuffer& picture, const glyphs::Area& line,
                         std::string_view colour) { return reader.Read(picture, line, colour); },
               std::move(places), roster) {}

Labeller::Labeller(ReadLine read, std::vector<Place> places, const Roster& roster)
    : state_(
          std::make_unique<State>(State{std::move(read), std::move(places), roster, {}, {}, {}})) {}

Labeller::~Labeller() = default;

void Labeller::Add(const engine::CaptureBuffer& picture) {
    State& state = *state_;
    std::vector<Proposal> proposals;
    for (const Place& place : state.places) {
        const std::vector<const RosterName*> names = state.roster.Of(place.kind);
        for (const TextLine& line :
             FindTextLines(picture, PlaceArea(place.region, picture), place.region.colour)) {
            const bool seen =
                std::any_of(proposals.begin(), proposals.end(),
                            [&](const Proposal& p) { return Overlap(p.box, line.box); });
            if (seen) continue;
            Proposal proposal{place.name, line.box, place.region.colour,  nullptr,
                              {},         {},       line.WidthInHeights()};
            proposal.reads = state.read(picture, line.box, place.region.colour);
            const NameChoice choice = ChooseName(proposal.reads, line.WidthInHeights(), names);
            proposal.name = choice.name;
            proposal.refusal = choice.refusal;
            if (proposal.name) {
                state.Learn(picture, line.box, proposal.colour, *proposal.name);
            } else {
                state.refused.push_back({state.pictures.size(),
                                         proposals.size(),
                                         glyphs::CopyArea(picture, line.box),
                                         names,
                                         {}});
            }
            proposals.push_back(std::move(proposal));
        }
    }
    state.pictures.push_back(std::move(proposals));
}

std::vector<std::vector<Proposal>> Labeller::Finish() {
    State& state = *state_;
    bool named = true;
    while (named && !state.refused.empty() && state.book.EntryCount() > 0) {
        named = false;
        engine::DictionarySlot slot;
        engine::LoadDictionaryText(slot, state.book.Text());
        for (auto it = state.refused.begin(); it != state.refused.end();) {
            Proposal& proposal = state.pictures[it->picture][it->line];
            it->lastRead = ReadWithGlyphs(slot, it->pixels, proposal, it->names);
            if (!it->lastRead.name) {
                ++it;
                continue;
            }
            proposal.name = it->lastRead.name;
            proposal.refusal.clear();
            proposal.byGlyphs = true;
            const glyphs::Area whole{0, 0, it->pixels.width - 1, it->pixels.height - 1};
            state.Learn(it->pixels, whole, proposal.colour, *proposal.name);
            it = state.refused.erase(it);
            named = true;
        }
    }
    for (const State::Refused& refused : state.refused) {
        if (refused.lastRead.text.empty()) continue;
        state.pictures[refused.picture][refused.line].refusal +=
            "; the glyphs of the named lines read " + refused.lastRead.text +
            (refused.lastRead.unknownGlyph ? " and leave a glyph unknown" : "");
    }
    state.refused.clear();
    return std::move(state.pictures);
}

std::vector<Proposal> LabelPicture(LineReader& reader, const engine::CaptureBuffer& picture,
                                   const std::vector<Place>& places, const Roster& roster) {
    Labeller labeller(reader, places, roster);
    labeller.Add(picture);
    return std::move(labeller.Finish().front());
}

}  // namespace kelvane::label
