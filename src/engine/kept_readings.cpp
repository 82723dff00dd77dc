#include "engine/kept_readings.h"

#include <bit>

namespace kelvane::engine {
namespace {

bool SameList(const std::weak_ptr<const GlyphList>& kept,
              const std::shared_ptr<const GlyphList>& current) {
    // The kept control block outlives its list, so no later list can share it.
    return !kept.owner_before(current) && !current.owner_before(kept) && !kept.expired();
}

bool SamePlace(const KeptReading& reading, const ReadingPlace& place) {
    const ReadingPlace& kept = reading.place;
    // Similarities compare as bits: the same float argument, NaN included.
    return kept.window == place.window && kept.x1 == place.x1 && kept.y1 == place.y1 &&
           kept.origin == place.origin && kept.size == place.size && kept.colour == place.colour &&
           std::bit_cast<std::uint32_t>(kept.similarity) ==
               std::bit_cast<std::uint32_t>(place.similarity) &&
           kept.separator == place.separator && kept.invert == place.invert &&
           kept.slot == place.slot && SameList(reading.entries, place.entries);
}

}  // namespace

KeptReading& KeptReadings::For(ReadingPlace place) {
    ++uses_;
    std::unique_ptr<KeptReading>* room = nullptr;
    for (auto& kept : kept_) {
        if (kept && SamePlace(*kept, place)) {
            kept->lastUse = uses_;
            return *kept;
        }
        if (room == nullptr || !kept || (*room && kept->lastUse < (*room)->lastUse)) room = &kept;
    }
    if (!*room) *room = std::make_unique<KeptReading>();
    KeptReading& reading = **room;
    reading.entries = place.entries;
    place.entries.reset();
    reading.place = std::move(place);
    // The buffers stay: a place of the same size reuses them as they are.
    reading.seen.clear();
    reading.text.clear();
    reading.glyphs.clear();
    reading.lastUse = uses_;
    return reading;
}

void KeptReadings::ForgetPixels() {
    for (auto& kept : kept_)
        if (kept) kept->seen.clear();
}

void KeptReadings::Clear() {
    for (auto& kept : kept_) kept.reset();
}

}  // namespace kelvane::engine
