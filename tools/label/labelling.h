// Labelling pictures of the game: the lines of text in each place the
// features read (text_lines.h), each with the roster name it shows or the
// reason none was chosen (name_choice.h, from line_reader.h's reads). What
// comes out is samples for the learner, each the line's box, the place's
// colour description and the name; nothing is written here.
//
// The general recogniser misreads some of the game's small characters. The
// pictures' own text then helps: the lines it named give the game's glyphs
// (cut as the learner cuts them), and a dictionary of those, read with the
// tolerant comparison as the overlay reads, names a refused line when it
// reads exactly one roster name there, every glyph of the line known and no
// recogniser read naming another name. Lines so named give glyphs in turn,
// until a round names nothing more. A glyph no named line showed leaves its
// line refused, so a name missing from the roster stays refused.
//
// Memory: per refused line its pixels, and the learned glyphs; pictures
// are not kept. Speed: about 13 ms per recogniser read, eight reads per
// line; the glyph rounds take a few milliseconds (bench/label).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/capture_buffer.h"
#include "features/text_regions.h"
#include "glyphs/learning.h"
#include "label/line_reader.h"
#include "label/name_choice.h"
#include "label/roster.h"

namespace kelvane::label {

struct Place {
    const char* name;  // "shop", "level", "item"
    features::TextRegion region;
    NameKind kind;  // the names a run directory offers there
};

// The level band, the item name and the shop names, in that order: a line
// in two places (the level stands inside the shop strip) is read in the
// first.
const std::vector<Place>& AllPlaces();
// The places a --region value names ("shop", "level", "item", "all");
// empty for any other.
std::vector<Place> PlacesNamed(std::string_view name);

// The place's rectangle on a picture of the whole window, as the screen kit
// reads it (an x2 or y2 before x1 or y1 reaches to the last column or row),
// clipped to the picture.
glyphs::Area PlaceArea(const features::TextRegion& region, const engine::CaptureBuffer& picture);

struct Proposal {
    const char* place = "";
    glyphs::Area box;
    std::string colour;                // the place's colour description
    const RosterName* name = nullptr;  // null when refused
    std::string refusal;               // one line, when refused
    std::vector<LineRead> reads;       // the recogniser's
    double widthInHeights = 0;         // the line's
    bool byGlyphs = false;             // named by the glyphs of other lines
};

// Labels the pictures of one game, added one by one; the glyphs of lines
// named on any of them help name the others.
class Labeller {
  public:
    // What the recogniser reads on a line: LineReader::Read, or a stand-in.
    using ReadLine = std::function<std::vector<LineRead>(
        const engine::CaptureBuffer& picture, const glyphs::Area& line, std::string_view colour)>;

    Labeller(LineReader& reader, std::vector<Place> places, const Roster& roster);
    Labeller(ReadLine read, std::vector<Place> places, const Roster& roster);
    ~Labeller();
    Labeller(const Labeller&) = delete;
    Labeller& operator=(const Labeller&) = delete;

    // Reads every line of every place on `picture` with the recogniser.
    void Add(const engine::CaptureBuffer& picture);
    // Names what the glyphs of the named lines can, and gives each picture's
    // lines in the order added, in place order and left to right. Once.
    std::vector<std::vector<Proposal>> Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The lines of one picture, labelled alone.
std::vector<Proposal> LabelPicture(LineReader& reader, const engine::CaptureBuffer& picture,
                                   const std::vector<Place>& places, const Roster& roster);

}  // namespace kelvane::label
