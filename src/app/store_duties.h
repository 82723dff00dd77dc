// The store's duties once the overlay runs: the online counter, the line-up
// library and the offline mark, each on a worker thread, so that the
// window's thread never waits on the network. What they yield comes back to
// the window's thread, to the callbacks given. Every duty is one exchange with
// the store and ends by its deadline (StoreSettings::deadlineMs).
#pragma once

#include <QObject>
#include <QThreadPool>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "lineup/lineup.h"
#include "store/startup_duties.h"
#include "store/store_settings.h"

namespace kelvane::app {

class StoreDuties : public QObject {
    Q_OBJECT
  public:
    StoreDuties(store::StoreSettings settings, std::filesystem::path runDirectory);
    // Waits for the duties still running; each ends by its deadline.
    ~StoreDuties() override;

    // The machine the refreshes and the offline mark are for (the version
    // gate's address).
    void SetMachine(std::string macText) { macText_ = std::move(macText); }

    // Marks this machine seen, counts the machines online and passes the
    // label and its text (GBK) to `show`. Nothing is shown when the store
    // misses the deadline, and no refresh starts while the last one still
    // runs or once the offline mark has started.
    void RefreshOnlineCounter(std::function<void(std::string label, std::string text)> show);
    // The shared line-ups and the local ones, to `done`.
    void LoadLineups(std::function<void(lineup::LineupLibrary)> done);
    // Marks this machine offline; `done` runs once the mark has ended,
    // however it went. It is the last duty: none starts after it.
    void MarkOffline(std::function<void()> done);

    // Duties started and not yet ended.
    int Running() const { return running_; }

  private:
    // Runs `work` on a worker, then `done` on this object's thread.
    void Start(std::function<std::function<void()>()> work);

    const store::StoreSettings settings_;
    // Kept from one refresh to the next, used by one refresh at a time: a
    // refresh then costs the store no sign-in (TLS and all).
    store::RefreshConnections refreshConnections_;
    // The offline mark waits for a refresh under way, and no refresh marks
    // the machine seen once it has run.
    std::mutex markOrder_;
    bool offlineMarked_ = false;  // under markOrder_
    const std::filesystem::path runDirectory_;
    std::string macText_;
    QThreadPool workers_;
    int running_ = 0;
    bool refreshing_ = false;
    bool leaving_ = false;
};

}  // namespace kelvane::app
