// kelvane-ocr encipher / decipher: the enciphered dictionary layout
// (marker, enciphered length, enciphered text, whole 4-byte words), written
// and read by the engine's own routines so files stay interchangeable with
// SetDictionary. A wrong password is no error: it yields garbage, as the
// engine would read it.
#include <vector>

#include "engine/dictionary.h"
#include "ocr/commands.h"

namespace kelvane::ocr {

namespace {

constexpr OptionSpec kCipherOptions[] = {{"--password"}};

int RunCipher(const char* name, bool encipher, const std::vector<std::string>& args) {
    const std::string command = name;
    Arguments arguments;
    std::string error;
    if (!ParseArguments(args, kCipherOptions, arguments, error))
        return Fail(command + ": " + error);
    if (arguments.positional.size() != 2) return Fail(command + ": IN and OUT files expected");
    const std::string password = DictionaryPassword(arguments);
    if (password.empty()) {
        return Fail(command +
                    ": a password is required (--password or KELVANE_DICTIONARY_PASSWORD)");
    }
    const std::string& inPath = arguments.positional[0];
    const std::string& outPath = arguments.positional[1];
    auto input = ReadWholeFile(inPath, engine::kMaxDictionaryFileBytes, error);
    if (!input) return Fail(command + ": " + error);

    const bool enciphered = input->starts_with(engine::kCipherMarker);
    std::string output;
    if (encipher) {
        if (enciphered) return Fail(command + ": " + inPath + " is already enciphered");
        output = engine::EncipherDictionary(*input, password);
    } else {
        if (!enciphered) return Fail(command + ": " + inPath + " is not an enciphered dictionary");
        output = engine::DecipherDictionary(*input, password);
    }
    if (!ReplaceFile(outPath, output, error)) return Fail(command + ": " + error);
    return kExitOk;
}

}  // namespace

int RunEncipher(const std::vector<std::string>& args) {
    return RunCipher("encipher", true, args);
}
int RunDecipher(const std::vector<std::string>& args) {
    return RunCipher("decipher", false, args);
}

}  // namespace kelvane::ocr
