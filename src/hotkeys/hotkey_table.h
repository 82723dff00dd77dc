// The hotkey table: key combinations polled from the asynchronous key state
// rather than registered with the system, so the game under the overlay
// still receives every key. A press-type record fires once on the poll that
// first sees its key down; a release-type record (negative key) fires once on
// the poll that first sees its key up after it was held. A press whose
// modifiers or second key do not match is consumed without firing.
//
// RegisterHotkey and PollHotkeys run on one thread (the UI thread), which
// also owns the poll timer it hands in. Non-direct handlers run on worker
// threads of their own; the table joins them when it is destroyed.
// One poll reads the keys the table watches (its records' keys and second
// keys, and the four modifiers) together, and walks the table once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "platform/keys.h"

namespace kelvane::hotkeys {

enum class HotkeyState : std::uint8_t { Idle = 0, Held = 1, Released = 2, Done = 88 };

// Modifier sums.
inline constexpr int kModifierAlt = 1;
inline constexpr int kModifierCtrl = 2;
inline constexpr int kModifierShift = 4;
inline constexpr int kModifierWin = 8;

inline constexpr std::int32_t kFirstHotkeyId = 1000001;

using HotkeyHandler = std::function<void(std::int32_t id)>;

struct HotkeyRecord {
    std::int32_t id = 0;
    HotkeyHandler handler;
    std::int32_t key = 0;  // virtual key; negative fires on release
    std::int32_t modifiers = 0;
    std::int32_t secondKey = 0;
    HotkeyState state = HotkeyState::Idle;
    std::int32_t direct = 0;
};

// The caller's repeating timer on the UI thread. The table starts it once,
// with the first registration, and never stops it.
class PollTimer {
  public:
    virtual ~PollTimer() = default;
    virtual void Start(int periodMs, std::function<void()> tick) = 0;
};

// Starts a worker for a non-direct handler; false when no thread could be
// started. The default starts a std::thread.
using WorkerStarter = std::function<bool(std::function<void()> work)>;

class HotkeyTable {
  public:
    HotkeyTable(platform::KeyState& keys, PollTimer& timer);
    ~HotkeyTable();
    HotkeyTable(const HotkeyTable&) = delete;
    HotkeyTable& operator=(const HotkeyTable&) = delete;

    // The id of the record (1000000 + its 1-based position), or 0 when the
    // key's low byte is 0. A known key, modifiers and second key keep their
    // record and id; only the handler and the direct flag are replaced.
    std::int32_t RegisterHotkey(HotkeyHandler handler, std::int32_t key, std::int32_t modifiers = 0,
                                std::int32_t secondKey = 0, int periodMs = 0,
                                std::int32_t direct = 0);
    void PollHotkeys();

    const std::vector<HotkeyRecord>& Records() const { return records_; }
    // Key-state table of the last poll: negative while down; a key the table
    // does not watch reads 0.
    std::int16_t KeyStateOf(int virtualKey) const { return keyStates_.at(virtualKey & 0xFF); }
    // Replaces how workers are started (tests make it fail).
    void SetWorkerStarter(WorkerStarter starter) { starter_ = std::move(starter); }
    // Waits for every worker started so far.
    void JoinWorkers();

  private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    bool StartWorker(std::function<void()> work);
    void ReapFinishedWorkers();
    int ModifierSum() const;
    bool Down(int virtualKey) const { return keyStates_[virtualKey & 0xFF] < 0; }

    platform::KeyState& keys_;
    PollTimer& timer_;
    std::vector<HotkeyRecord> records_;
    std::vector<std::int16_t> keyStates_ = std::vector<std::int16_t>(256, 0);
    platform::KeySet watched_;
    WorkerStarter starter_;
    std::list<Worker> workers_;
};

}  // namespace kelvane::hotkeys
