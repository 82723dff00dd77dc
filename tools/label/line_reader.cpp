#include "label/line_reader.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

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

// Dark text on white, as the recogniser reads best: the part scaled by
// `factor`, then binarised as recognition binarises it.
GreyPicture Binarised(const engine::CaptureBuffer& part, std::string_view colour, int factor) {
    engine::CaptureBuffer scaled;
    scaled.Hold(ScaleBicubic(part.pixels, part.width, part.height, 3, factor), part.width * factor,
                part.height * factor);
    const engine::ForegroundMask mask = engine::Binarize(scaled, colour, 0);
    GreyPicture out{std::vector<std::uint8_t>(mask.size()), scaled.width, scaled.height};
    for (std::size_t i = 0; i < mask.size(); ++i) out.pixels[i] = mask[i] ? 0 : 255;
    return out;
}

// A grey threshold description ("#N") raised by `raise` (lowered when
// negative); empty for any other.
std::string RaisedThreshold(std::string_view colour, int raise) {
    if (colour.size() < 2 || colour[0] != '#') return {};
    int threshold = 0;
    for (const char c : colour.substr(1)) {
        if (c < '0' || c > '9' || threshold > 255) return {};
        threshold = threshold * 10 + (c - '0');
    }
    if (threshold + raise < 1 || threshold + raise > 254) return {};
    std::string raised = "#";
    raised += std::to_string(threshold + raise);
    return raised;
}

enum class FormKind { kBinarised, kGrey, kInverted };

// The recogniser's two models of Simplified Chinese, the language's and the
// script's (trained on more text, it reads some characters the other
// misses), and its model of Traditional Chinese: trained on other text
// again, it reads small characters both others misread (骰, 兔), and a
// character the two scripts share is the same character. Its reads are
// turned into simplified characters before they are compared.
enum class Model { kLanguage = 0, kScript = 1, kTraditional = 2 };
constexpr int kModelCount = 3;

struct ModelData {
    Model model;
    const char* language;
    const char* package;
};
constexpr ModelData kModels[] = {{Model::kLanguage, "chi_sim", "tesseract-ocr-chi-sim"},
                                 {Model::kScript, "HanS", "tesseract-ocr-script-hans"},
                                 {Model::kTraditional, "chi_tra", "tesseract-ocr-chi-tra"}};

struct Form {
    Model model;
    int margin;  // pixels of the picture kept around the line
    int factor;  // the scale
    FormKind kind;
    int thresholdRaise;  // binarised forms: over (under, negative) the colour's threshold
    tesseract::PageSegMode mode;
};

// Chosen by measurement on shops of two renderers (bench/label): each reads
// lines the others miss, and none alone is safe to trust. Reading the line
// as raw text (no search for words) reads the game's short names best; the
// raised threshold thins characters whose strokes run together. The
// traditional model, at a threshold 30 grey levels lower (strokes a pixel
// thicker), read small characters all the others misread (兔, 骰, 枭).
constexpr Form kForms[] = {
    {Model::kLanguage, kReadMargin, 3, FormKind::kBinarised, 0, tesseract::PSM_RAW_LINE},
    {Model::kLanguage, kReadMargin, 3, FormKind::kBinarised, 15, tesseract::PSM_RAW_LINE},
    {Model::kLanguage, kReadMargin, 3, FormKind::kInverted, 0, tesseract::PSM_RAW_LINE},
    {Model::kLanguage, kReadMargin, 4, FormKind::kGrey, 0, tesseract::PSM_RAW_LINE},
    {Model::kLanguage, kReadMargin, 2, FormKind::kGrey, 0, tesseract::PSM_SINGLE_LINE},
    {Model::kLanguage, 2 * kReadMargin, 4, FormKind::kBinarised, 0, tesseract::PSM_SINGLE_LINE},
    {Model::kScript, kReadMargin, 4, FormKind::kInverted, 0, tesseract::PSM_RAW_LINE},
    {Model::kTraditional, kReadMargin, 3, FormKind::kBinarised, -30, tesseract::PSM_RAW_LINE},
};

// ICU's transliteration of traditional characters into simplified ones
// (幸運 to 幸运); simplified characters are left as they are.
class ToSimplified {
  public:
    ToSimplified() {
        UErrorCode status = U_ZERO_ERROR;
        transliterator_.reset(
            icu::Transliterator::createInstance("Hant-Hans", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) transliterator_.reset();
    }
    bool Ready() const { return transliterator_ != nullptr; }

    std::string Text(const std::string& utf8) const {
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
        transliterator_->transliterate(text);
        std::string out;
        return text.toUTF8String(out);
    }
    // Each character alone; one that turns into more than one is kept.
    std::u32string Characters(const std::u32string& characters) const {
        std::u32string out;
        for (const char32_t c : characters) {
            icu::UnicodeString one(static_cast<UChar32>(c));
            transliterator_->transliterate(one);
            out += one.countChar32() == 1 ? static_cast<char32_t>(one.char32At(0)) : c;
        }
        return out;
    }

  private:
    std::unique_ptr<icu::Transliterator> transliterator_;
};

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
    tesseract::TessBaseAPI apis[kModelCount];
    ToSimplified toSimplified;

    LineRead Read(Model model, const GreyPicture& grey) {
        tesseract::TessBaseAPI& api = apis[static_cast<int>(model)];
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
        if (model == Model::kTraditional) {
            read.text = toSimplified.Text(read.text);
            for (std::u32string& choices : read.choices) choices = toSimplified.Characters(choices);
        }
        return read;
    }
};

LineReader::LineReader() : engine_(std::make_unique<Engine>()) {
    // Tesseract's own threads only slow a labelling run down on a busy
    // machine; a caller that wants them sets the variable itself.
    setenv("OMP_THREAD_LIMIT", "1", 0);
    if (!engine_->toSimplified.Ready()) {
        error_ = "ICU's transliteration of traditional characters is missing (install libicu)";
        engine_.reset();
        return;
    }
    for (const ModelData& model : kModels) {
        tesseract::TessBaseAPI& api = engine_->apis[static_cast<int>(model.model)];
        if (api.Init(nullptr, model.language) != 0) {
            error_ = std::string("the text recogniser cannot load its data ") + model.language +
                     ".traineddata (install " + model.package + " or set TESSDATA_PREFIX)";
            engine_.reset();
            return;
        }
        // The characters the recogniser weighed at each place, not only the best.
        api.SetVariable("lstm_choice_mode", "2");
        api.SetVariable("debug_file", "/dev/null");
    }
}

LineReader::~LineReader() {
    if (!engine_) return;
    for (tesseract::TessBaseAPI& api : engine_->apis) api.End();
}

bool LineReader::Ready() const {
    return engine_ != nullptr;
}

std::vector<LineRead> LineReader::Read(const engine::CaptureBuffer& picture,
                                       const glyphs::Area& line, std::string_view colour) {
    if (!engine_ || picture.Empty()) return {};
    std::vector<LineRead> reads;
    for (const Form& form : kForms) {
        const glyphs::Area around{std::max(line.x1 - form.margin, 0),
                                  std::max(line.y1 - form.margin, 0),
                                  std::min(line.x2 + form.margin, picture.width - 1),
                                  std::min(line.y2 + form.margin, picture.height - 1)};
        if (around.x1 > around.x2 || around.y1 > around.y2) return {};
        const engine::CaptureBuffer part = glyphs::CopyArea(picture, around);
        GreyPicture formed;
        if (form.kind == FormKind::kBinarised) {
            const std::string raised = RaisedThreshold(colour, form.thresholdRaise);
            if (form.thresholdRaise != 0 && raised.empty()) continue;
            formed = Binarised(part, form.thresholdRaise != 0 ? raised : colour, form.factor);
        } else {
            formed = Scaled(ToGreyPixels(part), form.factor, form.kind == FormKind::kInverted);
        }
        engine_->apis[static_cast<int>(form.model)].SetPageSegMode(form.mode);
        reads.push_back(engine_->Read(form.model, formed));
    }
    return reads;
}

}  // namespace kelvane::label
