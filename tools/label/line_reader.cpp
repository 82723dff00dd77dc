#include "label/line_reader.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/colour.h"
#include "label/name_choice.h"

namespace kelvane::label {

namespace {

// Catmull-Rom weights (a = -0.5) of the four neighbours at offset t in [0, 1).
void CubicWeights(double t, double weights[4]) {
    const double a = -0.5;
    const double d[4] = {1 + t, t, 1 - t, 2 - t};
    for (int k = 0; k < 4; ++k) {
        const double x = d[k];
        weights[k] = x <= 1 ? ((a + 2) * x - (a + 3)) * x * x + 1
                            : ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    }
}

struct GreyPicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

GreyPicture ToGreyPixels(const engine::CaptureBuffer& part) {
    GreyPicture grey{std::vector<std::uint8_t>(static_cast<std::size_t>(part.width) * part.height),
                     part.width, part.height};
    for (std::size_t i = 0; i < grey.pixels.size(); ++i) {
        const std::uint8_t* p = part.pixels.data() + i * 3;
        grey.pixels[i] = static_cast<std::uint8_t>((p[0] * 114 + p[1] * 587 + p[2] * 299) / 1000);
    }
    return grey;
}

GreyPicture Scaled(const GreyPicture& grey, int factor, bool inverted) {
    GreyPicture out{ScaleBicubic(grey.pixels, grey.width, grey.height, 1, factor),
                    grey.width * factor, grey.height * factor};
    if (inverted) {
        for (std::uint8_t& value : out.pixels) value = static_cast<std::uint8_t>(255 - value);
    }
    return out;
}

// Dark text on white, as the recogniser reads best: the part scaled ×3,
// then binarised as recognition binarises it.
GreyPicture Binarised(const engine::CaptureBuffer& part, std::string_view colour) {
    constexpr int kFactor = 3;
    engine::CaptureBuffer scaled;
    scaled.Hold(ScaleBicubic(part.pixels, part.width, part.height, 3, kFactor),
                part.width * kFactor, part.height * kFactor);
    const engine::ForegroundMask mask = engine::Binarize(scaled, colour, 0);
    GreyPicture out{std::vector<std::uint8_t>(mask.size()), scaled.width, scaled.height};
    for (std::size_t i = 0; i < mask.size(); ++i) out.pixels[i] = mask[i] ? 0 : 255;
    return out;
}

}  // namespace

std::vector<std::uint8_t> ScaleBicubic(const std::vector<std::uint8_t>& pixels, int width,
                                       int height, int channels, int factor) {
    const int outWidth = width * factor;
    const int outHeight = height * factor;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth) * outHeight * channels);
    if (width <= 0 || height <= 0) return out;
    // Sample positions of each output column and row in the source, and their weights.
    struct Tap {
        int at[4];
        double weight[4];
    };
    auto taps = [factor](int outSize, int size) {
        std::vector<Tap> result(outSize);
        for (int o = 0; o < outSize; ++o) {
            const double source = (o + 0.5) / factor - 0.5;
            const int base = static_cast<int>(std::floor(source));
            CubicWeights(source - base, result[o].weight);
            for (int k = 0; k < 4; ++k) result[o].at[k] = std::clamp(base - 1 + k, 0, size - 1);
        }
        return result;
    };
    const std::vector<Tap> columns = taps(outWidth, width);
    const std::vector<Tap> rows = taps(outHeight, height);
    std::vector<double> line(static_cast<std::size_t>(width) * channels);
    for (int y = 0; y < outHeight; ++y) {
        const Tap& row = rows[y];
        for (int x = 0; x < width * channels; ++x) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += row.weight[k] *
                       pixels[(static_cast<std::size_t>(row.at[k]) * width) * channels + x];
            }
            line[x] = sum;
        }
        for (int x = 0; x < outWidth; ++x) {
            const Tap& column = columns[x];
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += column.weight[k] * line[column.at[k] * channels + c];
                out[(static_cast<std::size_t>(y) * outWidth + x) * channels + c] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
            }
        }
    }
    return out;
}

struct LineReader::Engine {
    tesseract::TessBaseAPI api;

    LineRead Read(const GreyPicture& grey) {
        api.SetImage(grey.pixels.data(), grey.width, grey.height, 1, grey.width);
        // The pictures are screen pixels scaled up; saying so keeps the
        // recogniser from guessing (and from warning that it guessed).
        api.SetSourceResolution(300);
        LineRead read;
        if (api.Recognize(nullptr) != 0) return read;
        std::unique_ptr<char[]> text(api.GetUTF8Text());
        if (text) read.text = text.get();
        std::unique_ptr<tesseract::ResultIterator> symbols(api.GetIterator());
        if (!symbols) return read;
        do {
            std::unique_ptr<char[]> symbol(symbols->GetUTF8Text(tesseract::RIL_SYMBOL));
            if (!symbol || NameCharacters(symbol.get()).size() != 1) continue;
            std::u32string choices = NameCharacters(symbol.get());
            tesseract::ChoiceIterator choice(*symbols);
            do {
                const char* other = choice.GetUTF8Text();
                const std::u32string character = other ? NameCharacters(other) : std::u32string();
                if (character.size() == 1 && choices.find(character[0]) == std::u32string::npos) {
                    choices += character;
                }
            } while (choice.Next());
            read.choices.push_back(std::move(choices));
        } while (symbols->Next(tesseract::RIL_SYMBOL));
        return read;
    }
};

LineReader::LineReader() : engine_(std::make_unique<Engine>()) {
    // Tesseract's own threads only slow a labelling run down on a busy
    // machine; a caller that wants them sets the variable itself.
    setenv("OMP_THREAD_LIMIT", "1", 0);
    if (engine_->api.Init(nullptr, "chi_sim") != 0) {
        error_ =
            "the text recogniser cannot load its Simplified Chinese data (chi_sim.traineddata; "
            "install tesseract-ocr-chi-sim or set TESSDATA_PREFIX)";
        engine_.reset();
        return;
    }
    engine_->api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    // The characters the recogniser weighed at each place, not only the best.
    engine_->api.SetVariable("lstm_choice_mode", "2");
    engine_->api.SetVariable("debug_file", "/dev/null");
}

LineReader::~LineReader() {
    if (engine_) engine_->api.End();
}

bool LineReader::Ready() const {
    return engine_ != nullptr;
}

std::vector<LineRead> LineReader::Read(const engine::CaptureBuffer& picture,
                                       const glyphs::Area& line, std::string_view colour) {
    if (!engine_ || picture.Empty()) return {};
    const glyphs::Area around{std::max(line.x1 - kReadMargin, 0),
                              std::max(line.y1 - kReadMargin, 0),
                              std::min(line.x2 + kReadMargin, picture.width - 1),
                              std::min(line.y2 + kReadMargin, picture.height - 1)};
    if (around.x1 > around.x2 || around.y1 > around.y2) return {};
    const engine::CaptureBuffer part = glyphs::CopyArea(picture, around);
    const GreyPicture grey = ToGreyPixels(part);
    return {engine_->Read(Binarised(part, colour)), engine_->Read(Scaled(grey, 2, true)),
            engine_->Read(Scaled(grey, 3, true)), engine_->Read(Scaled(grey, 2, false))};
}

}  // namespace kelvane::label
