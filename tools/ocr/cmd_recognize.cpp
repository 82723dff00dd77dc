// kelvane-ocr recognize: the text of a rectangle of the picture, and with
// --glyphs one line per glyph "TEXT LEFT TOP RIGHT BOTTOM" in client
// coordinates.
#include <iostream>
#include <vector>

#include "ocr/commands.h"
#include "ocr/read_session.h"

namespace kelvane::ocr {

int RunRecognize(const std::vector<std::string>& args) {
    std::vector<OptionSpec> specs(std::begin(kReadOptions), std::end(kReadOptions));
    specs.push_back({"--separator"});
    specs.push_back({"--glyphs", false});
    Arguments arguments;
    std::string error;
    ReadSetup setup;
    if (!ParseArguments(args, specs, arguments, error) ||
        !ParseReadSetup(arguments, setup, error)) {
        return Fail("recognize: " + error);
    }
    std::string separator;
    if (!ArgumentToGbk(arguments.Get("--separator").value_or(""), separator)) {
        return Fail("recognize: --separator holds characters GBK cannot hold");
    }
    auto session = ReadSession::Open(setup, error);
    if (!session) return Fail("recognize: " + error);

    const bool withGlyphs = arguments.Has("--glyphs");
    std::vector<engine::GlyphRecord> glyphs;
    const Rect area = session->Area();
    const std::string text = session->Kit().RecognizeText(
        area.x1, area.y1, area.x2, area.y2, setup.colour, setup.similarity, separator, setup.invert,
        withGlyphs ? &glyphs : nullptr);
    std::cout << GbkToUtf8Lossy(text) << '\n';
    if (withGlyphs) {
        for (const engine::GlyphRecord& glyph : glyphs) {
            std::cout << GbkToUtf8Lossy(glyph.text) << ' ' << glyph.left << ' ' << glyph.top << ' '
                      << glyph.right << ' ' << glyph.bottom << '\n';
        }
    }
    std::cout.flush();
    return std::cout ? kExitOk : Fail("recognize: cannot write the result");
}

}  // namespace kelvane::ocr
