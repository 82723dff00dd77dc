// kelvane-ocr mkdict: a dictionary (GBK, CR LF lines) whose glyphs are a
// font's monochrome renderings of the given characters, one cell each, so
// that it reads text drawn by the same renderer at the same size.
#include <iostream>
#include <set>
#include <vector>

#include "ocr/commands.h"
#include "ocr/dictionary_writer.h"
#include "ocr/font_render.h"

namespace kelvane::ocr {

namespace {

constexpr OptionSpec kMakeOptions[] = {
    {"--font"}, {"--pixel-size"}, {"--chars"}, {"--chars-file"}, {"-o"},
};

bool IsWhitespace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' ||
           c == 0x3000 || c == 0xFEFF;
}

}  // namespace

int RunMakeDictionary(const std::vector<std::string>& args) {
    Arguments arguments;
    std::string error;
    if (!ParseArguments(args, kMakeOptions, arguments, error)) return Fail("mkdict: " + error);
    if (!arguments.positional.empty()) {
        return Fail("mkdict: unexpected argument '" + arguments.positional[0] + "'");
    }
    auto font = arguments.Get("--font");
    if (!font) return Fail("mkdict: --font FILE is required");
    auto sizeText = arguments.Get("--pixel-size");
    if (!sizeText) return Fail("mkdict: --pixel-size N is required");
    int pixelSize = 0;
    if (!ParseWholeNumber("--pixel-size", *sizeText, 4, 200, pixelSize, error)) {
        return Fail("mkdict: " + error);
    }
    if (arguments.Has("--chars") == arguments.Has("--chars-file")) {
        return Fail("mkdict: give exactly one of --chars TEXT and --chars-file FILE");
    }
    std::string characters;
    if (auto direct = arguments.Get("--chars")) {
        characters = *direct;
    } else {
        auto content = ReadWholeFile(*arguments.Get("--chars-file"), kMaxTextFileBytes, error);
        if (!content) return Fail("mkdict: " + error);
        characters = std::move(*content);
    }
    std::u32string codePoints;
    if (!DecodeUtf8(characters, codePoints)) return Fail("mkdict: the characters are not UTF-8");
    if (!IsReadableFile(*font)) return Fail("mkdict: cannot read font " + *font);
    auto renderer = FontRenderer::Open(*font, pixelSize, error);
    if (!renderer) return Fail("mkdict: " + error);

    std::string dictionary;
    std::set<char32_t> seen;
    int written = 0;
    for (char32_t c : codePoints) {
        if (IsWhitespace(c) || !seen.insert(c).second) continue;
        const std::string shown = EncodeUtf8(c);
        std::string gbk;
        if (!ArgumentToGbk(shown, gbk) || gbk.empty()) {
            Warn("mkdict: skipped '" + shown + "': GBK cannot hold it");
            continue;
        }
        if (gbk == "$") {
            Warn("mkdict: skipped '$': it separates the fields of a dictionary line");
            continue;
        }
        GlyphCell cell;
        if (!renderer->RenderCell(c, cell)) {
            Warn("mkdict: skipped '" + shown + "': the font has no glyph for it");
            continue;
        }
        const std::string line = DictionaryLine(cell, gbk);
        if (line.empty()) {
            Warn("mkdict: skipped '" + shown + "': its glyph is empty or too large at this size");
            continue;
        }
        dictionary += line;
        dictionary += "\r\n";
        ++written;
    }
    if (written == 0) return Fail("mkdict: no character could be made into a glyph");

    if (auto output = arguments.Get("-o")) {
        if (!ReplaceFile(*output, dictionary, error)) return Fail("mkdict: " + error);
        return kExitOk;
    }
    std::cout.write(dictionary.data(), static_cast<std::streamsize>(dictionary.size()));
    std::cout.flush();
    return std::cout ? kExitOk : Fail("mkdict: cannot write the dictionary");
}

}  // namespace kelvane::ocr
