#include "app/live_services.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdio>
#include <thread>

#include "app/link_opener.h"
#include "app/overlay_window.h"
#include "platform/files.h"
#include "text/gbk.h"

namespace kelvane::app {

void QtPollTimer::Start(int periodMs, std::function<void()> tick) {
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    timer_.start(periodMs);
}

LiveServices::LiveServices(std::filesystem::path runDirectory)
    : runDirectory_(std::move(runDirectory)),
      settings_(store::LoadSettings(runDirectory_)),
      storeDuties_(settings_.store, runDirectory_) {
    for (const std::string& problem : settings_.problems)
        std::fprintf(stderr, "kelvane: %s\n", problem.c_str());
    platform::Services services = native_->services();
    services.messages = &messages_;
    screenKit_ = std::make_unique<engine::ScreenKit>(services);
    if (!services.keys) return;
    hotkeyTable_ = std::make_unique<hotkeys::HotkeyTable>(*services.keys, pollTimer_);
    if (!services.keyEvents) return;
    if (qgetenv("KELVANE_HOTKEYS") == "poll") {
        pollReason_ = "KELVANE_HOTKEYS=poll";
        return;
    }
    pollReason_ = "the display reports no key events (X Input 2)";
    hotkeyTable_->ListenTo(*services.keyEvents, [this](std::function<void()> call) {
        QMetaObject::invokeMethod(&hotkeyChanges_, std::move(call), Qt::QueuedConnection);
    });
}

LiveServices::~LiveServices() {
    StopHotkeys();
}

void LiveServices::StopHotkeys() {
    hotkeysStopped_ = true;
    pollTimer_.Stop();
    if (hotkeyTable_) hotkeyTable_->Stop();
}

namespace {

// What the gate asks of the windows, run on the window's thread; the gate
// waits for each call.
class WindowThreadDuties : public store::DutyWindows {
  public:
    explicit WindowThreadDuties(store::DutyWindows& windows) : windows_(windows) {}
    void ShowMessage(const std::string& caption, const std::string& text) override {
        OnWindowThread([&] { windows_.ShowMessage(caption, text); });
    }
    void OpenLink(const std::string& link) override {
        OnWindowThread([&] { windows_.OpenLink(link); });
    }
    void EndProgram(int exitCode) override {
        OnWindowThread([&] { windows_.EndProgram(exitCode); });
    }
    void SetLabelText(const std::string& labelName, const std::string& text) override {
        OnWindowThread([&] { windows_.SetLabelText(labelName, text); });
    }

  private:
    template <typename Call>
    static void OnWindowThread(Call call) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), call, Qt::BlockingQueuedConnection);
    }
    store::DutyWindows& windows_;
};

}  // namespace

bool LiveServices::RunVersionGate() {
    // The gate's exchange runs on a worker while this thread gets the message
    // box ready, so that whatever the gate has to say shows the moment it
    // ends; its messages are shown here, in the loop that waits for it.
    WindowThreadDuties windows(*this);
    store::GateOutcome outcome = store::GateOutcome::kNone;
    QEventLoop waiting;
    std::thread gate([&] {
        outcome = store::RunVersionGate(storeConnection_, settings_.store, userInfo_, windows);
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    messages_.Prepare();
    waiting.exec();
    gate.join();
    if (outcome == store::GateOutcome::kPassed) {
        storeDuties_.SetMachine(userInfo_.macText);
        return true;
    }
    if (outcome == store::GateOutcome::kUnreachable && !storeConnection_.LastError().empty())
        std::fprintf(stderr, "kelvane: the store: %s\n", storeConnection_.LastError().c_str());
    if (exitCode_ < 0) exitCode_ = 0;
    return false;
}

void LiveServices::RegisterHotkey(int virtualKey, std::function<void()> handler) {
    if (!hotkeyTable_ || hotkeysStopped_) return;
    const bool first = hotkeyTable_->Records().empty();
    hotkeyTable_->RegisterHotkey([handler = std::move(handler)](std::int32_t) { handler(); },
                                 virtualKey);
    // The first registration chose how the keys are read; said once.
    if (first && pollReason_ && !hotkeyTable_->Listening())
        std::fprintf(stderr, "kelvane: the hotkeys are polled every 10 ms: %s\n", pollReason_);
}

void LiveServices::LoadLineupLibrary(std::function<void(lineup::LineupLibrary)> done) {
    storeDuties_.LoadLineups(std::move(done));
}

void LiveServices::UpdateOnlineCounter() {
    storeDuties_.RefreshOnlineCounter(
        [this](const std::string& label, const std::string& text) { SetLabelText(label, text); });
}

void LiveServices::Bind(platform::WindowHandle window) {
    screenKit_->Bind(window, 0, 0, 0, 0, 1);
}

void LiveServices::SetDictionary(const std::filesystem::path& file) {
    // The engine takes a path that names no file for the dictionary's text.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        std::fprintf(stderr,
                     "kelvane: no glyph dictionary at %s: the shop, the level and the items are "
                     "not read until one is made there (kelvane-glyphs)\n",
                     platform::PathToUtf8(file).c_str());
        return;
    }
    std::string gbkPath;
    if (!text::Utf8ToGbk(platform::PathToUtf8(file), gbkPath)) return;
    screenKit_->SetDictionary(0, gbkPath, settings_.dictionaryPassword);
}

void LiveServices::MarkOffline(std::function<void()> done) {
    storeDuties_.MarkOffline(std::move(done));
}

void LiveServices::ShowMessage(const std::string& text) {
    messages_.ShowInformation(MessageCaption(), text);
}

void LiveServices::ShowMessage(const std::string& caption, const std::string& text) {
    messages_.ShowInformation(caption, text);
}

void LiveServices::OpenLink(const std::string& link) {
    OpenWebLink(link);
}

void LiveServices::EndProgram(int exitCode) {
    exitCode_ = exitCode;
}

void LiveServices::SetLabelText(const std::string& labelName, const std::string& text) {
    if (overlay_) overlay_->SetLabelText(labelName, text);
}

}  // namespace kelvane::app
