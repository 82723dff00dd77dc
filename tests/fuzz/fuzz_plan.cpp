// Sample plans and dictionary texts from outside, as the learner reads them:
// a plan is parsed and each of its samples cut from a fixed picture, and the
// glyphs learned must make a dictionary that loads back with every glyph
// known. Byte 0 picks the mode: even, the input is a plan; odd, it is a
// dictionary text to load and add to.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "glyphs/learning.h"
#include "glyphs/sample_plan.h"

using namespace kelvane;

namespace {

engine::CaptureBuffer FixedPicture() {
    constexpr int kWidth = 64;
    constexpr int kHeight = 24;
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool stroke = (x % 13 < 9) && ((x * 5 + y * 3) % 7 < 3 || y % 8 == 4);
            const auto value = static_cast<std::uint8_t>(stroke ? 200 + (x % 50) : 20 + y);
            for (int c = 0; c < 3; ++c) pixels[(y * kWidth + x) * 3 + c] = value;
        }
    }
    engine::CaptureBuffer picture;
    picture.Hold(std::move(pixels), kWidth, kHeight);
    return picture;
}

void CheckRoundTrip(glyphs::GlyphBook& book, const std::vector<glyphs::LearnedGlyph>& learned) {
    book.Add(learned);
    glyphs::GlyphBook again;
    std::string error;
    if (!again.Load(book.Text(), error)) std::abort();
    for (const glyphs::LearnedGlyph& glyph : learned) {
        if (!glyphs::GlyphLine(glyph).empty() && !again.Holds(glyph)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    static const engine::CaptureBuffer picture = FixedPicture();
    if ((data[0] & 1) == 0) {
        std::vector<glyphs::PlanSample> samples;
        std::string error;
        if (!glyphs::ParsePlan(input, samples, error)) {
            if (error.empty() || error.find('\n') != std::string::npos) std::abort();
            return 0;
        }
        glyphs::GlyphBook book;
        for (const glyphs::PlanSample& sample : samples) {
            const glyphs::SampleCut cut =
                glyphs::CutSample(picture, sample.area, sample.colour, data[0] & 2, sample.text);
            if (cut.Ok() == cut.glyphs.empty()) std::abort();
            CheckRoundTrip(book, cut.glyphs);
        }
        return 0;
    }
    glyphs::GlyphBook book;
    std::string error;
    if (!book.Load(input, error)) return 0;
    const glyphs::SampleCut cut =
        glyphs::CutSample(picture, {0, 0, 63, 23}, "#150", 0, "\xCC\xFA\xBD\xA3\xC8\xFD");
    CheckRoundTrip(book, cut.glyphs);
    return 0;
}
