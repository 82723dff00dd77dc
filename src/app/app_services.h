// What the windows' start-up and exit ask of the rest of the program: the
// store's duties, the line-up library, the engine, hotkeys and sounds. The
// program's own implementation is LiveServices; tests record the calls.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/sound_player.h"
#include "lineup/lineup.h"
#include "platform/types.h"

namespace kelvane::app {

// The windows' share of the process-wide state.
struct AppState {
    std::vector<std::string> lineupTexts;  // LineupTexts
    std::vector<std::string> lineupNames;  // LineupNames
    int smallScreen = 0;                   // SmallScreen
};

class AppServices {
  public:
    virtual ~AppServices() = default;
    // `handler` runs on a worker thread of the hotkey table.
    virtual void RegisterHotkey(int virtualKey, std::function<void()> handler) = 0;
    // No hotkey fires after this, and the workers of those that fired have
    // ended; runs before the windows go.
    virtual void StopHotkeys() = 0;
    // Loads the line-up library off the window's thread; `done` runs on the
    // window's thread with it.
    virtual void LoadLineupLibrary(std::function<void(lineup::LineupLibrary)> done) = 0;
    // Starts a count of the machines online; it shows on 标签14 when the
    // store answers in time.
    virtual void UpdateOnlineCounter() = 0;
    virtual std::string UsageText() = 0;  // GBK
    virtual void Bind(platform::WindowHandle window) = 0;
    virtual void SetDictionary(const std::filesystem::path& file) = 0;
    virtual void PlaySound(Sound sound) = 0;
    // Starts the offline mark, the last store duty; `done` runs on the
    // window's thread once it has ended (by the store's deadline at most).
    virtual void MarkOffline(std::function<void()> done) = 0;
    // A message box with the caption "信息："; `text` is GBK.
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace kelvane::app
