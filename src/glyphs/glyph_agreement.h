// Whether a sample's glyphs agree with what a dictionary already holds.
//
// The picture alone cannot tell two characters of one width apart: a
// sample of 赤焰 labelled 焰赤 cuts into glyphs of the right widths. What
// the dictionary holds can: every glyph of a sample is read back with the
// dictionary's entries, by the engine itself at the similarity the game is
// read with (the tolerant comparison of sub-pixel dictionaries, so another
// shape of a known character is not taken for another character), and its
// size is compared with the variants the dictionary holds for its label.
// A sample is refused when
//   - a glyph reads as another character, and none of the entries held for
//     its own label read it (where both read it, the shapes are alike
//     within what reading tells apart, and neither speaks against it);
//   - a glyph is of the height of its label's variants but of none of
//     their widths (a digit labelled 赤, two glyphs cut out of one);
//   - two glyphs of the sample with the same label do not read as each
//     other (赤焰 labelled 赤赤焰 cuts 赤 into two unlike halves).
// A sample of characters the dictionary has never seen, cut into glyphs of
// the widths the picture shows, is taken as labelled: nothing known speaks
// against it.
//
// Memory: a picture of the sample's glyphs side by side and the dictionary
// entries of about their sizes, parsed once per sample. Speed: a read of
// that small picture per sample, and one more for each glyph that reads as
// another character; see bench/learning (learn_ms_per_sample).
#pragma once

#include <string>
#include <vector>

#include "glyphs/learning.h"

namespace kelvane::glyphs {

// Why what `book` holds speaks against the labels of a sample's `glyphs`
// (as CutSample gives them, left to right): one line naming the glyph,
// empty when nothing does.
std::string Disagreement(const GlyphBook& book, const std::vector<LearnedGlyph>& glyphs);

}  // namespace kelvane::glyphs
