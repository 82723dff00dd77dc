#include "ocr/read_session.h"

#include "ocr/commands.h"
#include "ocr/png_io.h"
#include "platform/picture_screen.h"

namespace kelvane::ocr {

bool ParseReadSetup(const Arguments& arguments, ReadSetup& setup, std::string& error) {
    setup = {};
    if (arguments.positional.size() != 1) {
        error = arguments.positional.empty()
                    ? "no picture given"
                    : "one picture expected, got " + std::to_string(arguments.positional.size()) +
                          " arguments";
        return false;
    }
    setup.source.picturePath = arguments.positional[0];
    auto dictionary = arguments.Get("--dict");
    if (!dictionary || dictionary->empty()) {
        error = "--dict FILE is required";
        return false;
    }
    setup.dictionaryPath = *dictionary;
    auto colour = arguments.Get("--colour");
    if (!colour || colour->empty()) {
        error = "--colour SPEC is required";
        return false;
    }
    if (!ArgumentToGbk(*colour, setup.colour)) {
        error = "--colour holds characters GBK cannot hold";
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

std::unique_ptr<platform::Screen> OpenScreen(const ReadSource& source, std::string& error) {
    BgrPicture picture;
    if (!ReadPng(source.picturePath, picture, error)) return nullptr;
    return std::make_unique<platform::PictureScreen>(picture.width, picture.height,
                                                     std::move(picture.pixels));
}

std::unique_ptr<ReadSession> ReadSession::Open(const ReadSetup& setup, std::string& error) {
    // The engine takes a path that names no file as the dictionary text
    // itself; here a missing file is the user's mistake.
    if (!IsReadableFile(setup.dictionaryPath)) {
        error = "cannot read dictionary " + setup.dictionaryPath;
        return nullptr;
    }
    std::string gbkPath;
    if (!ArgumentToGbk(setup.dictionaryPath, gbkPath)) {
        error = "dictionary path " + setup.dictionaryPath + " holds characters GBK cannot hold";
        return nullptr;
    }
    std::unique_ptr<ReadSession> session(new ReadSession());
    session->screen_ = OpenScreen(setup.source, error);
    if (!session->screen_) return nullptr;
    session->services_.screen = session->screen_.get();
    session->kit_ = std::make_unique<engine::ScreenKit>(session->services_);
    session->kit_->quiet = true;
    if (session->kit_->SetDictionary(0, gbkPath, setup.password) != 1) {
        error = "dictionary " + setup.dictionaryPath + " is too short to hold a glyph";
        return nullptr;
    }
    const platform::Size size = session->screen_->ClientSize(session->screen_->DesktopWindow());
    session->area_ = setup.rect.value_or(Rect{0, 0, size.width - 1, size.height - 1});
    return session;
}

}  // namespace kelvane::ocr
