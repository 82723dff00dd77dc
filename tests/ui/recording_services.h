// AppServices that record each call, in order, as a line of text; a test
// may look at the windows at the moment of each call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_services.h"

namespace kelvane::testing {

class RecordingServices : public app::AppServices {
  public:
    std::vector<std::string> calls;
    // Called after each call is recorded, with its line.
    std::function<void(const std::string&)> onCall;
    lineup::LineupLibrary library;
    std::string usageText;
    std::vector<std::function<void()>> hotkeyHandlers;
    std::vector<std::string> messages;  // UTF-8
    // When set, the offline mark does not end until heldOfflineMark is run.
    bool holdOfflineMark = false;
    std::function<void()> heldOfflineMark;

    void RegisterHotkey(int virtualKey, std::function<void()> handler) override;
    void StopHotkeys() override;
    void LoadLineupLibrary(std::function<void(lineup::LineupLibrary)> done) override;
    void UpdateOnlineCounter() override;
    std::string UsageText() override;
    void Bind(platform::WindowHandle window) override;
    void SetDictionary(const std::filesystem::path& file) override;
    void PlaySound(app::Sound sound) override;
    void MarkOffline(std::function<void()> done) override;
    void ShowMessage(const std::string& text) override;

    void Record(const std::string& line);
};

}  // namespace kelvane::testing
