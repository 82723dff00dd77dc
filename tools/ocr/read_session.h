// What recognize and find share: their common options, the screen they read
// and the engine set up on it with the dictionary in slot 0.
//
// The screen is either a picture file standing for the whole client area of
// the bound window (the desktop of a PictureScreen), so rectangles clip as
// on screen, or with --screen the live X display ($DISPLAY), its desktop
// standing for the bound window; nothing else changes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/screen_kit.h"
#include "ocr/options.h"
#include "platform/screen.h"
#include "platform/native.h"

namespace kelvane::ocr {

// The options recognize and find both take.
inline constexpr OptionSpec kReadOptions[] = {
    {"--dict"}, {"--password"},      {"--colour"},        {"--similarity"},
    {"--rect"}, {"--invert", false}, {"--screen", false},
};

struct ReadSource {
    std::string picturePath;  // empty with --screen
    bool liveScreen = false;
};

struct ReadSetup {
    ReadSource source;
    std::string dictionaryPath;  // UTF-8, as given
    std::string password;        // GBK
    std::string colour;          // GBK
    float similarity = 0.0f;     // not given: exact matching
    std::optional<Rect> rect;    // not given: the whole client area
    int invert = 0;
};

// Reads the shared options and the one positional argument (the picture).
bool ParseReadSetup(const Arguments& arguments, ReadSetup& setup, std::string& error);

// The engine bound to nothing (the desktop = the source) with the dictionary
// loaded into slot 0; quiet, so failures never open a message box.
class ReadSession {
  public:
    static std::unique_ptr<ReadSession> Open(const ReadSetup& setup, std::string& error);

    engine::ScreenKit& Kit() { return *kit_; }
    // The rectangle to read: the one given, or the whole client area.
    Rect Area() const { return area_; }

  private:
    ReadSession() = default;

    std::unique_ptr<platform::NativePlatform> live_;  // with --screen
    std::unique_ptr<platform::Screen> picture_;         // otherwise
    platform::Services services_;
    std::unique_ptr<engine::ScreenKit> kit_;
    Rect area_;
};

}  // namespace kelvane::ocr
