// Learning glyphs from pictures of the game's own text.
//
// A sample is a rectangle of a picture, the colour description the game's
// text is read with, and the text it shows. Learning binarises the rectangle
// exactly as recognition does, cuts the foreground into one glyph per
// character (glyph_cut.h) and makes each glyph a dictionary entry whose outer
// window is the glyph's tight box. A GlyphBook holds a dictionary's lines and
// adds entries it does not have yet: a character may have many variants
// (anti-aliased text binarises a little differently over each background),
// and keeping them all is what makes reads robust.
//
// Memory: the binarised rectangle while a sample is cut, and the book's
// lines with one key per entry. Speed: see bench/engine (learn_ms_per_sample).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/capture_buffer.h"
#include "glyphs/glyph_cut.h"

namespace kelvane::glyphs {

// A rectangle of a picture, right and bottom included.
struct Area {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// One learned glyph: its text (one GBK character) and its bitmap, the tight
// box of its foreground.
struct LearnedGlyph {
    std::string text;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bitmap;  // width x height, row-major, 0 or 1
    GlyphBox box;                      // where it was, in picture coordinates
};

// Whether every corner of `area` lies inside the picture, in order.
bool AreaInside(const engine::CaptureBuffer& picture, const Area& area);
// A copy of the pixels of an area that lies inside the picture.
engine::CaptureBuffer CopyArea(const engine::CaptureBuffer& picture, const Area& area);

// A sample is one line of the game's text, which is short: a text longer
// than this is refused before anything is cut.
inline constexpr int kMaxSampleCharacters = 64;
inline constexpr std::size_t kMaxSampleTextBytes = 256;  // GBK, blanks included

// Why `text` (GBK) cannot be a sample's text: empty when it can. Checks
// what needs no picture: GBK throughout, no control character, at least
// one and at most kMaxSampleCharacters characters, no "$".
std::string SampleTextProblem(std::string_view text);

struct SampleCut {
    std::vector<LearnedGlyph> glyphs;  // empty on failure
    std::vector<std::uint8_t> mask;    // the binarised rectangle, as recognition sees it
    Area area;                         // the rectangle, clipped to the picture
    std::string error;                 // one line
    bool Ok() const { return error.empty(); }
};

// Binarises `area` of `picture` (clipped to it; a rectangle with nothing
// inside the picture is an error) with `colour` and `invert` as recognition
// does, and cuts it for `text` (GBK; blanks ignored; SampleTextProblem
// must find nothing). The picture itself is left unchanged.
SampleCut CutSample(const engine::CaptureBuffer& picture, const Area& area, std::string_view colour,
                    int invert, std::string_view text);

// The glyphs of one sample, and how messages name it.
struct LearnedSample {
    std::string name;  // UTF-8
    std::vector<LearnedGlyph> glyphs;
};

// The dictionary line (without CR LF) of an entry: `bitmap` (width x height,
// row-major, 0 or 1) with `leftPad` empty columns before it and `rightPad`
// after it in its outer window, which is as high as the bitmap. Up to 11 rows
// the short form (columns of 11 pixels), above that the long form
// "pixels$text$left.right.count$W.H.w.h". Empty when it cannot be an entry:
// no set pixel (it would match every empty window), an outer window wider
// than 255 or of 32768 pixels or more, or a text that is empty or holds "$"
// or a control character.
std::string EntryLine(std::string_view text, const std::vector<std::uint8_t>& bitmap, int width,
                      int height, int leftPad, int rightPad);
// A learned glyph's line: its bitmap is its whole outer window.
std::string GlyphLine(const LearnedGlyph& glyph);

// A dictionary's text as lines, with the set of entries it holds.
class GlyphBook {
  public:
    // Takes a plain dictionary text. False, with a one-line reason, when a
    // line that is not blank does not parse as a dictionary entry (a wrong
    // password gives such text).
    bool Load(std::string_view text, std::string& error);

    struct Added {
        int added = 0;
        int known = 0;
        // Of the added, those the engine will skip: they bring in an outer
        // size beyond its engine::kMaxGlyphSizes, or come after its
        // engine::kMaxEntries entries.
        int skipped = 0;
    };
    // Appends an entry for each glyph the book does not hold yet (same text,
    // same window size and bitmap); glyphs that cannot be entries are
    // neither added nor known.
    Added Add(const std::vector<LearnedGlyph>& glyphs);
    // Adds the glyphs of one sample as Add does, unless what the book holds
    // speaks against their labels (glyph_agreement.h): then adds nothing
    // and says why in `refusal`, one line. Every way of learning adds
    // samples through here, so that glyphs learned earlier in the same run
    // speak for the later ones too.
    Added AddSample(const std::vector<LearnedGlyph>& glyphs, std::string& refusal);

    // An entry the book holds: its text, outer size and dictionary line.
    struct HeldEntry {
        std::string text;
        int width = 0;
        int height = 0;
        std::string line;
    };
    // Each entry once, in the order of the lines.
    const std::vector<HeldEntry>& Entries() const { return entries_; }

    // How many entries the book holds for each text (variants of one
    // character), by GBK text.
    const std::map<std::string, int>& VariantCounts() const { return variants_; }

    // Whether the book holds an entry equal to the glyph's.
    bool Holds(const LearnedGlyph& glyph) const;

    int EntryCount() const { return static_cast<int>(keys_.size()); }
    // The dictionary text: the loaded lines as they were, then the added
    // ones, CR LF after each; led by the sub-pixel mark unless it holds it
    // already, since learned glyphs are read with the tolerant comparison.
    std::string Text() const;

  private:
    std::string text_;
    std::set<std::string> keys_;
    std::vector<HeldEntry> entries_;
    std::map<std::string, int> variants_;
    // What the engine will keep, in the order of the lines: its outer sizes
    // and how many entries.
    std::set<std::pair<int, int>> sizes_;
    int kept_ = 0;
};

}  // namespace kelvane::glyphs
