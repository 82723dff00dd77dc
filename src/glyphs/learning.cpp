#include "glyphs/learning.h"

#include "engine/colour.h"
#include "engine/dictionary.h"
#include "glyphs/glyph_agreement.h"

namespace kelvane::glyphs {

namespace {

constexpr int kShortFormRows = 11;
constexpr int kMaxOuterWidth = 255;
// Window counts and set-pixel counts are 16-bit in recognition.
constexpr int kMaxWindowPixels = 32767;

std::string Hex(const std::vector<std::uint8_t>& bits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve((bits.size() + 3) / 4);
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        int value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            value = (value << 1) | (i + k < bits.size() ? bits[i + k] : 0);
        }
        hex += kDigits[value];
    }
    return hex;
}

// What makes two entries the same glyph: text, sizes, pads and bitmap.
std::string EntryKey(const engine::GlyphEntry& entry) {
    std::string key = entry.text;
    key += '\0';
    for (int value : {entry.outerWidth, entry.outerHeight, entry.bitmapWidth, entry.bitmapHeight,
                      entry.leftPad}) {
        key += std::to_string(value);
        key += '.';
    }
    key.append(entry.bitmap.begin(), entry.bitmap.end());
    return key;
}

// The key of a single dictionary line, its text and its outer size; an
// empty key when it is no entry.
struct LineEntry {
    std::string key;
    std::string text;
    std::pair<int, int> size;
    GlyphBook::HeldEntry Held(std::string_view line) const {
        return {text, size.first, size.second, std::string(line)};
    }
};
LineEntry ParseLineEntry(std::string_view line) {
    const engine::GlyphList entries = engine::ParseDictionary(line);
    if (entries.size() != 1) return {};
    const engine::GlyphEntry& entry = entries.front();
    return {EntryKey(entry), entry.text, {entry.outerWidth, entry.outerHeight}};
}

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

bool AreaInside(const engine::CaptureBuffer& picture, const Area& area) {
    return area.x1 >= 0 && area.y1 >= 0 && area.x1 <= area.x2 && area.y1 <= area.y2 &&
           area.x2 < picture.width && area.y2 < picture.height;
}

engine::CaptureBuffer CopyArea(const engine::CaptureBuffer& picture, const Area& area) {
    const int width = area.x2 - area.x1 + 1;
    const int height = area.y2 - area.y1 + 1;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = area.y1; y <= area.y2; ++y) {
        const std::uint8_t* row = picture.Pixel(area.x1, y);
        pixels.insert(pixels.end(), row, row + static_cast<std::size_t>(width) * 3);
    }
    engine::CaptureBuffer copy;
    copy.Hold(std::move(pixels), width, height);
    return copy;
}

std::string SampleTextProblem(std::string_view text) {
    if (HoldsControlCharacter(text)) return "the text holds a control character";
    if (text.size() > kMaxSampleTextBytes) {
        return "the text is longer than a line of the game's text (" +
               std::to_string(kMaxSampleTextBytes) + " bytes at most)";
    }
    if (!IsWellFormedGbk(text)) return "the text is not GBK";
    const std::vector<std::string> characters = SplitCharacters(text);
    if (characters.empty()) return "the text is empty";
    if (characters.size() > static_cast<std::size_t>(kMaxSampleCharacters)) {
        return "the text has " + std::to_string(characters.size()) +
               " characters; a sample holds " + std::to_string(kMaxSampleCharacters) + " at most";
    }
    for (const std::string& character : characters) {
        if (character == "$") {
            return "'$' cannot be learned: it separates the fields of a dictionary line";
        }
    }
    return {};
}

SampleCut CutSample(const engine::CaptureBuffer& picture, const Area& area, std::string_view colour,
                    int invert, std::string_view text) {
    SampleCut cut;
    cut.area = area;
    if (!AreaInside(picture, area)) {
        cut.error = "the rectangle " + std::to_string(area.x1) + "," + std::to_string(area.y1) +
                    "," + std::to_string(area.x2) + "," + std::to_string(area.y2) +
                    " is not inside the " + std::to_string(picture.width) + " x " +
                    std::to_string(picture.height) + " picture";
        return cut;
    }
    cut.error = SampleTextProblem(text);
    if (!cut.Ok()) return cut;
    const std::vector<std::string> characters = SplitCharacters(text);

    // The rectangle binarised exactly as recognition binarises what it captures.
    engine::CaptureBuffer rectangle = CopyArea(picture, area);
    const int width = rectangle.width;
    const int height = rectangle.height;
    cut.mask = engine::Binarize(rectangle, colour, invert);

    const CutResult boxes = CutGlyphs(cut.mask, width, height, characters);
    if (!boxes.Ok()) {
        cut.error = boxes.error;
        return cut;
    }
    for (std::size_t i = 0; i < boxes.boxes.size(); ++i) {
        const GlyphBox& box = boxes.boxes[i];
        LearnedGlyph glyph;
        glyph.text = characters[i];
        glyph.width = box.Width();
        glyph.height = box.Height();
        glyph.bitmap.reserve(static_cast<std::size_t>(glyph.width) * glyph.height);
        for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) {
                glyph.bitmap.push_back(
                    cut.mask[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)]);
            }
        }
        glyph.box = {box.left + area.x1, box.top + area.y1, box.right + area.x1,
                     box.bottom + area.y1};
        cut.glyphs.push_back(std::move(glyph));
    }
    return cut;
}

std::string EntryLine(std::string_view text, const std::vector<std::uint8_t>& bitmap, int width,
                      int height, int leftPad, int rightPad) {
    int count = 0;
    for (std::uint8_t cell : bitmap) count += cell != 0;
    const int outerWidth = leftPad + width + rightPad;
    if (count == 0 || width <= 0 || height <= 0 || leftPad < 0 || rightPad < 0 ||
        outerWidth > kMaxOuterWidth || outerWidth * height > kMaxWindowPixels ||
        bitmap.size() != static_cast<std::size_t>(width) * height || text.empty() ||
        text.find('$') != std::string_view::npos || HoldsControlCharacter(text)) {
        return {};
    }
    const auto cell = [&](int x, int y) {
        return static_cast<std::uint8_t>(bitmap[static_cast<std::size_t>(y) * width + x] != 0);
    };
    std::vector<std::uint8_t> bits;
    const bool shortForm = height <= kShortFormRows;
    if (shortForm) {
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < kShortFormRows; ++y) bits.push_back(y < height ? cell(x, y) : 0);
        }
    } else {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) bits.push_back(cell(x, y));
        }
    }
    std::string line = Hex(bits);
    line += '$';
    line += text;
    line += '$';
    line += std::to_string(leftPad) + '.' + std::to_string(rightPad) + '.' + std::to_string(count);
    line += '$';
    if (shortForm) {
        line += std::to_string(height);
    } else {
        line += std::to_string(outerWidth) + '.' + std::to_string(height) + '.' +
                std::to_string(width) + '.' + std::to_string(height);
    }
    return line;
}

std::string GlyphLine(const LearnedGlyph& glyph) {
    return EntryLine(glyph.text, glyph.bitmap, glyph.width, glyph.height, 0, 0);
}

bool GlyphBook::Load(std::string_view text, std::string& error) {
    std::set<std::string> keys;
    std::vector<HeldEntry> entries;
    std::map<std::string, int> variants;
    std::set<std::pair<int, int>> sizes;
    int kept = 0;
    int number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 2;
        ++number;
        if (IsBlankLine(line) || line == engine::kSubPixelMark) continue;
        // The engine would take such a text as one line.
        if (line.find('\n') != std::string_view::npos) {
            error = "lines end in LF alone; dictionary lines end in CR LF";
            return false;
        }
        LineEntry entry = ParseLineEntry(line);
        if (entry.key.empty()) {
            error = "line " + std::to_string(number) + " is not a dictionary entry";
            return false;
        }
        if (kept < engine::kMaxEntries &&
            (sizes.size() < static_cast<std::size_t>(engine::kMaxGlyphSizes) ||
             sizes.count(entry.size) != 0)) {
            sizes.insert(entry.size);
            ++kept;
        }
        if (keys.insert(entry.key).second) {
            ++variants[entry.text];
            entries.push_back(entry.Held(line));
        }
    }
    text_ = std::string(text);
    keys_ = std::move(keys);
    entries_ = std::move(entries);
    variants_ = std::move(variants);
    sizes_ = std::move(sizes);
    kept_ = kept;
    return true;
}

bool GlyphBook::Holds(const LearnedGlyph& glyph) const {
    const std::string line = GlyphLine(glyph);
    return !line.empty() && keys_.count(ParseLineEntry(line).key) != 0;
}

GlyphBook::Added GlyphBook::Add(const std::vector<LearnedGlyph>& glyphs) {
    Added added;
    for (const LearnedGlyph& glyph : glyphs) {
        const std::string line = GlyphLine(glyph);
        if (line.empty()) continue;
        LineEntry entry = ParseLineEntry(line);
        if (!keys_.insert(entry.key).second) {
            ++added.known;
            continue;
        }
        ++variants_[entry.text];
        entries_.push_back(entry.Held(line));
        if (kept_ < engine::kMaxEntries &&
            (sizes_.size() < static_cast<std::size_t>(engine::kMaxGlyphSizes) ||
             sizes_.count(entry.size) != 0)) {
            sizes_.insert(entry.size);
            ++kept_;
        } else {
            ++added.skipped;
        }
        if (!text_.empty() && !text_.ends_with("\r\n")) text_ += "\r\n";
        text_ += line;
        text_ += "\r\n";
        ++added.added;
    }
    return added;
}

GlyphBook::Added GlyphBook::AddSample(const std::vector<LearnedGlyph>& glyphs,
                                      std::string& refusal) {
    refusal = Disagreement(*this, glyphs);
    if (!refusal.empty()) return {};
    return Add(glyphs);
}

std::string GlyphBook::Text() const {
    if (engine::HasSubPixelMark(text_)) return text_;
    return std::string(engine::kSubPixelMark) + "\r\n" + text_;
}

}  // namespace kelvane::glyphs
