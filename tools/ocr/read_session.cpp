#include "ocr/read_session.h"

#include "engine/dictionary.h"
#include "ocr/commands.h"
#include "ocr/png_io.h"
#include "platform/picture_screen.h"

namespace kelvane::ocr {

namespace {

// Why a dictionary file gave the engine no glyph at all.
std::string NoGlyphReason(const std::string& bytes, const std::string& password) {
    if (bytes.starts_with(engine::kCipherMarker)) {
        return password.empty() ? " is enciphered; give its password (--password or "
                                  "KELVANE_DICTIONARY_PASSWORD)"
                                : " does not decipher to a dictionary with this password";
    }
    if (bytes.starts_with('\0')) return " holds no glyph: it starts with a zero byte";
    return " holds no glyph: no line is a dictionary entry";
}

}  // namespace

bool ParseReadSetup(const Arguments& arguments, ReadSetup& setup, std::string& error) {
    setup = {};
    setup.source.liveScreen = arguments.Has("--screen");
    const std::size_t pictures = setup.source.liveScreen ? 0 : 1;
    if (arguments.positional.size() != pictures) {
        if (setup.source.liveScreen) {
            error = "--screen reads the display; no picture is taken";
            return false;
        }
        error = arguments.positional.empty()
                    ? "no picture given"
                    : "one picture expected, got " + std::to_string(arguments.positional.size()) +
                          " arguments";
        return false;
    }
    if (!setup.source.liveScreen) setup.source.picturePath = arguments.positional[0];
    auto dictionary = arguments.Get("--dict");
    if (!dictionary || dictionary->empty()) {
        error = "--dict FILE is required";
        return false;
    }
    setup.dictionaryPath = *dictionary;
    auto colour = arguments.Get("--colour");
    if (!colour || colour->empty()) {
        error = "--colour DESC is required";
        return false;
    }
    if (!ArgumentToGbk(*colour, setup.colour)) {
        error = "--colour holds characters GBK cannot hold";
        return false;
    }
    if (!CheckColour(setup.colour, error)) {
        error = "--colour: " + error;
        return false;
    }
    if (auto similarity = arguments.Get("--similarity")) {
        if (!ParseSimilarity(*similarity, setup.similarity, error)) return false;
    }
    if (auto rect = arguments.Get("--rect")) {
        Rect parsed;
        if (!ParseRect(*rect, parsed, error)) return false;
        setup.rect = parsed;
    }
    setup.invert = arguments.Has("--invert") ? 1 : 0;
    setup.password = DictionaryPassword(arguments);
    return true;
}

std::unique_ptr<ReadSession> ReadSession::Open(const ReadSetup& setup, std::string& error) {
    // The engine takes a path that names no file as the dictionary text
    // itself; here a missing file is the user's mistake.
    const std::optional<std::string> dictionary =
        ReadWholeFile(setup.dictionaryPath, engine::kMaxDictionaryFileBytes, error);
    if (!dictionary) {
        error = "dictionary: " + error;
        return nullptr;
    }
    std::string gbkPath;
    if (!ArgumentToGbk(setup.dictionaryPath, gbkPath)) {
        error = "dictionary path " + setup.dictionaryPath + " holds characters GBK cannot hold";
        return nullptr;
    }
    std::unique_ptr<ReadSession> session(new ReadSession());
    if (setup.source.liveScreen) {
        session->live_ = platform::OpenNativePlatform();
        if (!session->live_->Connected()) {
            error = platform::NativePlatformHint();
            return nullptr;
        }
        session->services_ = session->live_->services();
    } else {
        BgrPicture picture;
        if (!ReadPng(setup.source.picturePath, picture, error)) return nullptr;
        session->picture_ = std::make_unique<platform::PictureScreen>(picture.width, picture.height,
                                                                      std::move(picture.pixels));
        session->services_.screen = session->picture_.get();
    }
    session->kit_ = std::make_unique<engine::ScreenKit>(session->services_);
    session->kit_->quiet = true;
    engine::ScreenKit& kit = *session->kit_;
    if (kit.SetDictionary(0, gbkPath, setup.password) != 1 || kit.slots[0].entries->empty()) {
        error = "dictionary " + setup.dictionaryPath + NoGlyphReason(*dictionary, setup.password);
        return nullptr;
    }
    if (const int over = kit.slots[0].linesOverSizeLimit; over > 0) {
        Warn("dictionary " + setup.dictionaryPath + " has glyphs of more than " +
             std::to_string(engine::kMaxGlyphSizes) + " sizes; " + std::to_string(over) +
             " lines of further sizes are skipped");
    }
    platform::Screen& screen = *session->services_.screen;
    const platform::Size size = screen.ClientSize(screen.DesktopWindow());
    session->area_ = setup.rect.value_or(Rect{0, 0, size.width - 1, size.height - 1});
    return session;
}

}  // namespace kelvane::ocr
