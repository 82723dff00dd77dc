// The hotkey table: key combinations watched in the asynchronous key state
// rather than registered with the system, so the game under the overlay
// still receives every key. A press-type record fires once when its key is
// first seen down; a release-type record (negative key) fires once when its
// key is first seen up after it was held. A press whose modifiers or second
// key do not match is consumed without firing, and so is a key that is
// already down when its record is made.
//
// The table learns of the keys in one of two ways, chosen when its first
// record is made: it hears every change of its keys from the window system
// (ListenTo), so that it costs nothing while no key moves and a tap of a
// millisecond still fires; or, where the system reports no key events, a
// poll timer reads the key state every 10 ms, which misses a tap that falls
// wholly between two polls.
//
// RegisterHotkey, PollHotkeys and the heard changes run on one thread (the
// UI thread), which also owns the poll timer it hands in. Non-direct
// handlers run on worker threads of their own; the table joins them when it
// is stopped or destroyed. One poll reads the keys the table watches (its
// records' keys and second keys, and the four modifiers) together, and
// walks the table once.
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

// Runs a call on the table's thread later, after the calls posted before it
// (the caller's event loop).
using PostToTable = std::function<void(std::function<void()> call)>;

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

    // Before the first registration: hear the keys from `events` rather than
    // poll them, each change posted to this table's thread with `post`. When
    // `events` cannot listen, the first registration starts the poll timer
    // as before.
    void ListenTo(platform::KeyEvents& events, PostToTable post);
    // True once the first registration has started listening.
    bool Listening() const { return listening_; }
    // The table's state machine run on a change heard: `down` holds the
    // watched keys down just after it.
    void OnKeysChanged(const platform::KeySet& down);
    // Ends listening and waits for the workers; no record fires after it,
    // also not for a change posted before it. The poll timer is the
    // caller's to stop.
    void Stop();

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

    void Run(const platform::KeySet& down);
    bool KeyDownNow(int virtualKey);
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
    platform::KeyEvents* events_ = nullptr;
    PostToTable post_;
    bool listening_ = false;
    bool stopped_ = false;
    // False once the table is stopped or gone: a change posted before then
    // finds it here, on the table's thread, and is dropped.
    std::shared_ptr<bool> hearing_ = std::make_shared<bool>(true);
    std::list<Worker> workers_;
};

}  // namespace kelvane::hotkeys
