// Reads a line of the game's text with the general recogniser (Tesseract,
// its Simplified Chinese language and Han script models and its Traditional
// Chinese language model), kept loaded: the line is cut out with a margin,
// scaled up and read in eight forms (binarised with the feature's colour
// description after scaling, and with a higher threshold; grey, inverted or
// not, at three scales; as a raw line or as a line of words; one with the
// script's model; one with the traditional model at a lower threshold,
// its read turned into simplified characters), since each form reads some
// lines the others miss. Only for labelling pictures; the overlay reads
// with its own dictionary.
//
// Memory: Tesseract's three models and ICU's transliteration, about 175 MB
// while the reader lives (kelvane-ocr label's resident size grows by that
// much, 55 MB of it the traditional model's and ICU's); loading them
// takes a few seconds. Speed: about 10-25 ms per form and line, as the
// machine is loaded (bench/label, label_ms_per_shop).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/capture_buffer.h"
#include "glyphs/learning.h"
#include "label/name_choice.h"

namespace kelvane::label {

// Pixels of the picture kept around a line for the recogniser.
inline constexpr int kReadMargin = 6;

class LineReader {
  public:
    LineReader();
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False, with the reason in Error(), when the recogniser or its data
    // could not be loaded.
    bool Ready() const;
    const std::string& Error() const { return error_; }

    // What the forms of `line` read (a form the colour description does
    // not allow is left out).
    std::vector<LineRead> Read(const engine::CaptureBuffer& picture, const glyphs::Area& line,
                               std::string_view colour);

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    std::string error_;
};

// A picture `factor` times larger, by bicubic interpolation;
// `channels` bytes a pixel, rows without gaps.
std::vector<std::uint8_t> ScaleBicubic(const std::vector<std::uint8_t>& pixels, int width,
                                       int height, int channels, int factor);

}  // namespace kelvane::label
