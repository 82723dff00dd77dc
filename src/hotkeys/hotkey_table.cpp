#include "hotkeys/hotkey_table.h"

#include <cstdlib>
#include <system_error>

namespace kelvane::hotkeys {
namespace {

constexpr int kDefaultPeriodMs = 10;
constexpr std::int16_t kDownNow = -32768;
constexpr int kAltKey = 18;
constexpr int kCtrlKey = 17;
constexpr int kShiftKey = 16;
constexpr int kWinKey = 91;

}  // namespace

HotkeyTable::HotkeyTable(platform::KeyState& keys, PollTimer& timer) : keys_(keys), timer_(timer) {
    for (int key : {kAltKey, kCtrlKey, kShiftKey, kWinKey}) watched_.set(key);
}

HotkeyTable::~HotkeyTable() {
    Stop();
}

void HotkeyTable::ListenTo(platform::KeyEvents& events, PostToTable post) {
    events_ = &events;
    post_ = std::move(post);
}

void HotkeyTable::Stop() {
    stopped_ = true;
    *hearing_ = false;
    if (listening_) events_->Stop();
    JoinWorkers();
}

std::int32_t HotkeyTable::RegisterHotkey(HotkeyHandler handler, std::int32_t key,
                                         std::int32_t modifiers, std::int32_t secondKey,
                                         int periodMs, std::int32_t direct) {
    if ((std::abs(static_cast<std::int64_t>(key)) & 0xFF) == 0) return 0;
    for (HotkeyRecord& record : records_) {
        if (record.key == key && record.modifiers == modifiers && record.secondKey == secondKey) {
            record.handler = std::move(handler);
            record.direct = direct;
            return record.id;
        }
    }
    HotkeyRecord record;
    record.id = kFirstHotkeyId + static_cast<std::int32_t>(records_.size());
    record.handler = std::move(handler);
    record.key = key;
    record.modifiers = modifiers;
    record.secondKey = secondKey;
    record.direct = direct;
    const int virtualKey = static_cast<int>(std::abs(static_cast<std::int64_t>(key)) & 0xFF);
    watched_.set(static_cast<std::size_t>(virtualKey));
    if ((secondKey & 0xFF) != 0) watched_.set(static_cast<std::size_t>(secondKey & 0xFF));
    if (record.id == kFirstHotkeyId) {
        if (events_ != nullptr && !stopped_) {
            events_->Watch(watched_);
            listening_ = events_->Listen(
                [post = post_, hearing = hearing_, this](const platform::KeySet& down) {
                    post([hearing, this, down] {
                        if (*hearing) OnKeysChanged(down);
                    });
                });
        }
        if (!listening_)
            timer_.Start(periodMs > 0 ? periodMs : kDefaultPeriodMs, [this] { PollHotkeys(); });
    } else if (listening_) {
        events_->Watch(watched_);
    }
    // A key already down fires nothing until it has been let go: neither a
    // key held while the program starts nor one held while its record is made.
    if (KeyDownNow(virtualKey)) record.state = HotkeyState::Done;
    records_.push_back(std::move(record));
    return records_.back().id;
}

bool HotkeyTable::KeyDownNow(int virtualKey) {
    platform::KeySet key;
    key.set(static_cast<std::size_t>(virtualKey));
    return (listening_ ? events_->DownKeys(key) : keys_.DownKeys(key)).any();
}

int HotkeyTable::ModifierSum() const {
    return (Down(kAltKey) ? kModifierAlt : 0) + (Down(kCtrlKey) ? kModifierCtrl : 0) +
           (Down(kShiftKey) ? kModifierShift : 0) + (Down(kWinKey) ? kModifierWin : 0);
}

void HotkeyTable::PollHotkeys() {
    if (stopped_) return;
    // The key state says only "down now"; a tap wholly between two polls is
    // not seen, so the "pressed since the last query" state never occurs.
    Run(keys_.DownKeys(watched_));
}

void HotkeyTable::OnKeysChanged(const platform::KeySet& down) {
    if (stopped_) return;
    // Each change is a poll of its own: a tap is seen down, then up.
    Run(down & watched_);
}

void HotkeyTable::Run(const platform::KeySet& down) {
    ReapFinishedWorkers();
    for (int key = 1; key < 256; ++key) keyStates_[key] = down[key] ? kDownNow : 0;

    for (std::size_t i = 0; i < records_.size(); ++i) {
        HotkeyRecord& record = records_[i];
        const std::int16_t s = keyStates_[std::abs(static_cast<std::int64_t>(record.key)) & 0xFF];
        if (s == 0) {
            if (record.state != HotkeyState::Held) {
                record.state = HotkeyState::Idle;
                continue;
            }
            record.state = HotkeyState::Released;
        } else if (s < 0) {
            if (record.state == HotkeyState::Idle) record.state = HotkeyState::Held;
            if (record.key < 0) continue;
        }
        if (record.state == HotkeyState::Idle || record.state == HotkeyState::Done) continue;
        record.state = HotkeyState::Done;
        if (ModifierSum() != record.modifiers) continue;
        if (record.secondKey != 0 && !Down(record.secondKey)) continue;

        const std::int32_t id = record.id;
        if (record.direct != 0) {
            // A direct handler may register further keys; take a copy first.
            HotkeyHandler handler = record.handler;
            if (handler) handler(id);
        } else if (record.handler) {
            HotkeyHandler handler = record.handler;
            StartWorker([handler, id] { handler(id); });
        }
    }
}

bool HotkeyTable::StartWorker(std::function<void()> work) {
    if (starter_) return starter_(std::move(work));
    Worker& worker = workers_.emplace_back();
    try {
        worker.thread = std::thread([&worker, work = std::move(work)] {
            work();
            worker.finished = true;
        });
    } catch (const std::system_error&) {
        workers_.pop_back();
        return false;
    }
    return true;
}

void HotkeyTable::ReapFinishedWorkers() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->finished) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void HotkeyTable::JoinWorkers() {
    for (Worker& worker : workers_) {
        if (worker.thread.joinable()) worker.thread.join();
    }
    workers_.clear();
}

}  // namespace kelvane::hotkeys
