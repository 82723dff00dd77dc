#include "label/labelling.h"

#include <algorithm>

#include "label/name_choice.h"
#include "label/text_lines.h"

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

std::vector<Proposal> LabelPicture(LineReader& reader, const engine::CaptureBuffer& picture,
                                   const std::vector<Place>& places, const Roster& roster) {
    std::vector<Proposal> proposals;
    for (const Place& place : places) {
        const std::vector<const RosterName*> names = roster.Of(place.kind);
        for (const TextLine& line :
             FindTextLines(picture, PlaceArea(place.region, picture), place.region.colour)) {
            const bool seen =
                std::any_of(proposals.begin(), proposals.end(),
                            [&](const Proposal& p) { return Overlap(p.box, line.box); });
            if (seen) continue;
            Proposal proposal{place.name, line.box, place.region.colour,  nullptr,
                              {},         {},       line.WidthInHeights()};
            proposal.reads = reader.Read(picture, line.box, place.region.colour);
            const NameChoice choice = ChooseName(proposal.reads, line.WidthInHeights(), names);
            proposal.name = choice.name;
            proposal.refusal = choice.refusal;
            proposals.push_back(std::move(proposal));
        }
    }
    return proposals;
}

}  // namespace kelvane::label
