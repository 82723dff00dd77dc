// The program's own AppServices: settings from kelvane.ini and the
// environment, the store's duties, the line-up library, the engine bound to
// the overlay, the hotkey table, sounds and Qt message boxes. The hotkeys
// hear the display's key events where the window system reports them, and
// are polled by a timer of the UI thread elsewhere (on Windows, on an X
// server without X Input 2, or with KELVANE_HOTKEYS=poll).
#pragma once

#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/app_services.h"
#include "app/qt_messages.h"
#include "app/sound_player.h"
#include "app/store_duties.h"
#include "engine/screen_kit.h"
#include "hotkeys/hotkey_table.h"
#include "platform/native.h"
#include "store/startup_duties.h"
#include "store/store_settings.h"

namespace kelvane::app {

class OverlayWindow;

class QtPollTimer : public hotkeys::PollTimer {
  public:
    void Start(int periodMs, std::function<void()> tick) override;
    void Stop() { timer_.stop(); }

  private:
    QTimer timer_;
};

class LiveServices : public AppServices, private store::DutyWindows {
  public:
    explicit LiveServices(std::filesystem::path runDirectory);
    ~LiveServices() override;

    // The version gate and usage registry; false when the program must end
    // (with exitCode()).
    bool RunVersionGate();
    int exitCode() const { return exitCode_; }
    // Labels named by the store's duties are the overlay's from now on.
    void AttachOverlay(OverlayWindow* overlay) { overlay_ = overlay; }
    // Stops hearing (or polling) the hotkeys and waits for the workers of
    // the hotkeys that fired, which call into the windows. Runs before any
    // window goes; hotkeys registered later are not heard.
    void StopHotkeys() override;
    // The engine the features read the screen and act with.
    engine::ScreenKit* screenKit() { return screenKit_.get(); }

    void RegisterHotkey(int virtualKey, std::function<void()> handler) override;
    void LoadLineupLibrary(std::function<void(lineup::LineupLibrary)> done) override;
    void UpdateOnlineCounter() override;
    std::string UsageText() override { return userInfo_.usageText; }
    void Bind(platform::WindowHandle window) override;
    void SetDictionary(const std::filesystem::path& file) override;
    void PlaySound(Sound sound) override { sounds_.Play(sound); }
    void MarkOffline(std::function<void()> done) override;
    void ShowMessage(const std::string& text) override;

  private:
    // store::DutyWindows
    void ShowMessage(const std::string& caption, const std::string& text) override;
    void OpenLink(const std::string& link) override;
    void EndProgram(int exitCode) override;
    void SetLabelText(const std::string& labelName, const std::string& text) override;

    std::filesystem::path runDirectory_;
    store::Settings settings_;
    store::UserInfo userInfo_;
    store::RemoteStore storeConnection_;
    QtMessageService messages_;
    SoundPlayer sounds_;
    // The window system the program runs on (X11 or Win32).
    std::unique_ptr<platform::NativePlatform> native_ = platform::OpenNativePlatform();
    std::unique_ptr<engine::ScreenKit> screenKit_;
    QtPollTimer pollTimer_;
    std::unique_ptr<hotkeys::HotkeyTable> hotkeyTable_;
    // Key changes heard run in the UI thread's loop in this object's name;
    // any still waiting go with it, before the table.
    QObject hotkeyChanges_;
    // Why the hotkeys are polled if key events cannot be heard; null where
    // the window system reports none (polling is then no news).
    const char* pollReason_ = nullptr;
    bool hotkeysStopped_ = false;
    OverlayWindow* overlay_ = nullptr;
    int exitCode_ = -1;
    // Last, so that its workers have ended before anything they use goes.
    StoreDuties storeDuties_;
};

}  // namespace kelvane::app
