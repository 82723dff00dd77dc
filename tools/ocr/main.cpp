// kelvane-ocr: the engine on picture files or the live display, for
// dictionary authors and tests.
#include <iostream>
#include <string>
#include <vector>

#include "ocr/commands.h"
#include "platform/program.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  kelvane-ocr recognize --dict FILE [--password P] --colour DESC [--similarity S]\n"
    "                        [--rect X1,Y1,X2,Y2] [--separator TEXT] [--invert] [--glyphs]\n"
    "                        (IMAGE.png | --screen)\n"
    "  kelvane-ocr find --dict FILE [--password P] --names 'A|B' --colour DESC [--similarity S]\n"
    "                   [--rect X1,Y1,X2,Y2] [--invert] (IMAGE.png | --screen [--click])\n"
    "  kelvane-ocr mkdict --font FILE --pixel-size N (--chars TEXT | --chars-file FILE) [-o "
    "FILE]\n"
    "  kelvane-ocr learn --dict FILE [--password P] --colour DESC --text TEXT\n"
    "                    [--rect X1,Y1,X2,Y2] [--invert] (IMAGE.png | --screen)\n"
    "  kelvane-ocr learn --dict FILE [--password P] --plan PLAN\n"
    "  kelvane-ocr check --dict FILE [--password P] --plan PLAN [--similarity S]\n"
    "  kelvane-ocr label --roster LIST [--region shop|level|item|all] PICTURE... > PLAN\n"
    "  kelvane-ocr encipher --password P IN OUT\n"
    "  kelvane-ocr decipher --password P IN OUT\n"
    "The password may also come from KELVANE_DICTIONARY_PASSWORD.\n"
    "--screen reads the display named by DISPLAY, its desktop standing for the window.\n"
    "A plan has one sample a line: IMAGE X1,Y1,X2,Y2 COLOUR TEXT (the picture relative\n"
    "to the plan's folder). check reads with similarity 0.95 unless given.\n"
    "label proposes a name of LIST (a file of names or a run directory) for each line\n"
    "of text in the places the features read, as plan lines (Linux build only).\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace kelvane::ocr;
    // UTF-8 on every system (on Windows from the wide command line).
    const std::vector<std::string> all = kelvane::platform::ProgramArguments(argc, argv);
    if (all.size() < 2)
        return Fail(
            "no subcommand given (recognize, find, mkdict, learn, check, label, encipher, "
            "decipher)");
    const std::string command = all[1];
    const std::vector<std::string> args(all.begin() + 2, all.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return kExitOk;
    }
    if (command == "recognize") return RunRecognize(args);
    if (command == "find") return RunFind(args);
    if (command == "mkdict") return RunMakeDictionary(args);
    if (command == "learn") return RunLearn(args);
    if (command == "check") return RunCheck(args);
    if (command == "label") return RunLabel(args);
    if (command == "encipher") return RunEncipher(args);
    if (command == "decipher") return RunDecipher(args);
    return Fail("unknown subcommand '" + command +
                "' (recognize, find, mkdict, learn, check, label, encipher, decipher)");
}
