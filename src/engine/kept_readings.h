// What the screen kit keeps between readings of one place: the pixels last
// seen there (as the screen compares them), a buffer to convert them into,
// and the text and glyphs they read as. A tick that finds its place's pixels
// unchanged hands out the kept reading and converts and recognises nothing;
// one changed pixel, another dictionary, another colour description or any
// other argument reads afresh.
//
// Memory: per place, 7 bytes per pixel at most (the server's 4 and the
// converted 3): about 1.4 MB for the 1101 x 180 shop strip, 3.2 MB for the
// overlay's three places. kKeptReadings places are kept, the least recently
// read making room.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/dictionary.h"
#include "engine/recognition.h"
#include "platform/types.h"

namespace kelvane::engine {

inline constexpr std::size_t kKeptReadings = 4;

// Everything a reading depends on besides the pixels.
struct ReadingPlace {
    platform::WindowHandle window = platform::kNoWindow;
    int x1 = 0;  // the clipped client rectangle's first column and row
    int y1 = 0;
    platform::Point origin;  // on the screen
    platform::Size size;
    std::string colour;
    float similarity = 0.0f;
    std::string separator;
    int invert = 0;
    int slot = 0;
    // The dictionary's entries: a new load is a new list.
    std::shared_ptr<const GlyphList> entries;
};

struct KeptReading {
    // The place, without keeping its entries alive.
    ReadingPlace place;
    std::weak_ptr<const GlyphList> entries;
    std::vector<std::uint8_t> seen;
    std::vector<std::uint8_t> bgr;
    std::string text;
    std::vector<GlyphRecord> glyphs;  // client coordinates
    std::uint64_t lastUse = 0;
};

class KeptReadings {
  public:
    // The reading kept for `place`; when there is none, an empty one (no
    // pixels seen) in the room of the least recently read place.
    KeptReading& For(ReadingPlace place);
    // Forgets the pixels seen at every place, so that each reads afresh next
    // time; the buffers stay.
    void ForgetPixels();
    void Clear();

  private:
    std::array<std::unique_ptr<KeptReading>, kKeptReadings> kept_;
    std::uint64_t uses_ = 0;
};

}  // namespace kelvane::engine
