#include "ui/recording_services.h"

#include "text/gbk.h"

namespace kelvane::testing {

void RecordingServices::Record(const std::string& line) {
    calls.push_back(line);
    if (onCall) onCall(line);
}

void RecordingServices::RegisterHotkey(int virtualKey, std::function<void()> handler) {
    hotkeyHandlers.push_back(std::move(handler));
    Record("hotkey " + std::to_string(virtualKey));
}

void RecordingServices::StopHotkeys() {
    Record("stop hotkeys");
}

void RecordingServices::LoadLineupLibrary(std::function<void(lineup::LineupLibrary)> done) {
    Record("load line-ups");
    done(library);
}

void RecordingServices::UpdateOnlineCounter() {
    Record("online counter");
}

std::string RecordingServices::UsageText() {
    Record("usage text");
    return usageText;
}

void RecordingServices::Bind(platform::WindowHandle window) {
    Record(window != platform::kNoWindow ? "bind overlay" : "bind nothing");
}

void RecordingServices::SetDictionary(const std::filesystem::path& file) {
    Record("dictionary " + file.filename().string());
}

void RecordingServices::PlaySound(app::Sound sound) {
    Record("sound " + std::string(app::SoundResource(sound)));
}

void RecordingServices::MarkOffline(std::function<void()> done) {
    Record("offline mark");
    if (holdOfflineMark) {
        heldOfflineMark = std::move(done);
    } else {
        done();
    }
}

void RecordingServices::ShowMessage(const std::string& text) {
    messages.push_back(text::Utf8(text));
    Record("message");
}

}  // namespace kelvane::testing
