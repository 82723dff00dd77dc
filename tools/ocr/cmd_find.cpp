// kelvane-ocr find: where the first listed name present stands, as one line
// "X Y INDEX" (-1 -1 -1 when none is); exit 0 when found, 1 when not. With
// --screen --click the pointer then moves there and left-clicks.
#include <iostream>
#include <vector>

#include "ocr/commands.h"
#include "ocr/read_session.h"

namespace kelvane::ocr {

int RunFind(const std::vector<std::string>& args) {
    std::vector<OptionSpec> specs(std::begin(kReadOptions), std::end(kReadOptions));
    specs.push_back({"--names"});
    specs.push_back({"--click", false});
    Arguments arguments;
    std::string error;
    ReadSetup setup;
    if (!ParseArguments(args, specs, arguments, error) ||
        !ParseReadSetup(arguments, setup, error)) {
        return Fail("find: " + error);
    }
    auto namesArgument = arguments.Get("--names");
    if (!namesArgument) return Fail("find: --names 'A|B' is required");
    std::string names;
    if (!ArgumentToGbk(*namesArgument, names)) {
        return Fail("find: --names holds characters GBK cannot hold");
    }
    const bool click = arguments.Has("--click");
    if (click && !setup.source.liveScreen) return Fail("find: --click needs --screen");
    auto session = ReadSession::Open(setup, error);
    if (!session) return Fail("find: " + error);

    const Rect area = session->Area();
    int x = -1;
    int y = -1;
    int index = -1;
    engine::FindTextOptions options;
    options.invert = setup.invert;
    options.click = click;  // moves to the name's first glyph and left-clicks
    const bool found =
        session->Kit().FindText(area.x1, area.y1, area.x2, area.y2, names, setup.colour,
                                setup.similarity, x, y, index, options);
    std::cout << x << ' ' << y << ' ' << index << '\n';
    std::cout.flush();
    if (!std::cout) return Fail("find: cannot write the result");
    return found ? kExitOk : kExitNotFound;
}

}  // namespace kelvane::ocr
