#include "app/store_duties.h"

#include <QMetaObject>
#include <utility>

#include "lineup/store_lineups.h"
#include "store/read_hosts.h"
#include "store/startup_duties.h"

namespace kelvane::app {

namespace {

// The label a refresh sets, kept to be set on the window's thread.
class LabelCapture : public store::DutyWindows {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
    void OpenLink(const std::string&) override {}
    void EndProgram(int) override {}
    void SetLabelText(const std::string& labelName, const std::string& text) override {
        label = labelName;
        this->text = text;
    }
    std::string label;
    std::string text;
};

}  // namespace

StoreDuties::StoreDuties(store::StoreSettings settings, std::filesystem::path runDirectory)
    : settings_(std::move(settings)), runDirectory_(std::move(runDirectory)) {
    // A refresh, a line-up load and the offline mark may all be under way.
    workers_.setMaxThreadCount(3);
}

StoreDuties::~StoreDuties() {
    workers_.waitForDone();
}

void StoreDuties::Start(std::function<std::function<void()>()> work) {
    ++running_;
    workers_.start([this, work = std::move(work)] {
        std::function<void()> done = work();
        // Queued to this object: discarded, not run, once it is gone.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                --running_;
                if (done) done();
            },
            Qt::QueuedConnection);
    });
}

void StoreDuties::RefreshOnlineCounter(
    std::function<void(std::string label, std::string text)> show) {
    if (refreshing_ || leaving_) return;
    refreshing_ = true;
    Start([this, macText = macText_, show = std::move(show)]() -> std::function<void()> {
        LabelCapture capture;
        bool answered = false;
        {
            // A refresh marks this machine seen: never after the offline mark.
            const std::lock_guard order(markOrder_);
            answered = !offlineMarked_ &&
                       store::UpdateOnlineCounter(refreshConnections_, settings_, macText, capture)
                           .has_value();
        }
        return [this, show, answered, capture = std::move(capture)] {
            refreshing_ = false;
            if (answered && show) show(capture.label, capture.text);
        };
    });
}

void StoreDuties::LoadLineups(std::function<void(lineup::LineupLibrary)> done) {
    if (leaving_) return;
    Start([this, done = std::move(done)]() -> std::function<void()> {
        lineup::StoreLineupServer server(settings_);
        auto library = std::make_shared<lineup::LineupLibrary>(
            lineup::LoadLineupLibrary(server, runDirectory_));
        return [done, library] {
            if (done) done(std::move(*library));
        };
    });
}

void StoreDuties::MarkOffline(std::function<void()> done) {
    if (leaving_) {
        if (done) QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
        return;
    }
    leaving_ = true;
    Start([this, macText = macText_, done = std::move(done)]() -> std::function<void()> {
        // The wait for a refresh under way counts against the mark's own
        // deadline, so that leaving takes no longer than before.
        const auto start = store::RemoteStore::Clock::now();
        const std::lock_guard order(markOrder_);
        offlineMarked_ = true;
        store::StoreSettings settings = settings_;
        settings.deadlineMs = store::DeadlineLeftMs(start, settings_.deadlineMs);
        store::MarkOffline(settings, macText);
        return done;
    });
}

}  // namespace kelvane::app
