#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "hotkeys/hotkey_table.h"
#include "platform/fake/fake_keys.h"

namespace {

using kelvane::hotkeys::HotkeyState;
using kelvane::hotkeys::HotkeyTable;
using kelvane::hotkeys::PollTimer;
using kelvane::platform::KeySet;
using kelvane::platform::fake::FakeKeyState;

constexpr int kF5 = 116;
constexpr int kF6 = 117;
constexpr int kCtrl = 17;
constexpr int kShift = 16;

class RecordingTimer : public PollTimer {
  public:
    void Start(int periodMs, std::function<void()> tick) override {
        periods.push_back(periodMs);
        this->tick = std::move(tick);
    }
    std::vector<int> periods;
    std::function<void()> tick;
};

class Hotkeys : public ::testing::Test {
  protected:
    FakeKeyState keys;
    RecordingTimer timer;
    HotkeyTable table{keys, timer};
    std::vector<int> fired;

    // A direct record that counts its firings.
    int Register(int key, int modifiers = 0, int secondKey = 0) {
        return table.RegisterHotkey([this](int id) { fired.push_back(id); }, key, modifiers,
                                    secondKey, 0, 1);
    }
    void Tick() { timer.tick(); }
};

TEST_F(Hotkeys, IdsFollowRegistrationOrderAndTheFirstStartsTheTimer) {
    EXPECT_EQ(table.RegisterHotkey([](int) {}, kF5, 0, 0, 25), 1000001);
    EXPECT_EQ(table.RegisterHotkey([](int) {}, kF6, 0, 0, 50), 1000002);
    EXPECT_EQ(timer.periods, std::vector<int>{25});

    HotkeyTable other{keys, timer};
    other.RegisterHotkey([](int) {}, kF5);
    EXPECT_EQ(timer.periods, (std::vector<int>{25, 10}));
}

TEST_F(Hotkeys, AKeyWhoseLowByteIsZeroIsRefused) {
    for (int key : {0, 256, -256, 512}) EXPECT_EQ(Register(key), 0) << key;
    EXPECT_TRUE(table.Records().empty());
    EXPECT_TRUE(timer.periods.empty());
}

TEST_F(Hotkeys, RegisteringTheSameCombinationAgainKeepsTheRecordWithTheLaterHandler) {
    int first = 0;
    int second = 0;
    const int id = table.RegisterHotkey([&](int) { ++first; }, kF5, 0, 0, 0, 1);
    EXPECT_EQ(Register(kF6), 1000002);
    EXPECT_EQ(table.RegisterHotkey([&](int) { ++second; }, kF5, 0, 0, 0, 1), id);
    EXPECT_EQ(Register(kF5, 2), 1000003);  // other modifiers: a record of its own
    EXPECT_EQ(table.Records().size(), 3u);

    keys.Press(kF5);
    Tick();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(Hotkeys, AHeldKeyFiresOnceUntilSeenUpAgain) {
    const int id = Register(kF5);
    Tick();
    keys.Press(kF5);
    Tick();
    EXPECT_EQ(fired, std::vector<int>{id});
    EXPECT_EQ(table.Records()[0].state, HotkeyState::Done);
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(fired.size(), 1u);
    keys.Release(kF5);
    Tick();
    EXPECT_EQ(table.Records()[0].state, HotkeyState::Idle);
    keys.Press(kF5);
    Tick();
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(Hotkeys, AReleaseTypeRecordFiresOnceWhenTheHeldKeyGoesUp) {
    Register(-kF5);
    keys.Press(kF5);
    Tick();
    Tick();
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(table.Records()[0].state, HotkeyState::Held);
    keys.Release(kF5);
    Tick();
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(table.Records()[0].state, HotkeyState::Done);
    Tick();
    EXPECT_EQ(table.Records()[0].state, HotkeyState::Idle);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Hotkeys, CtrlF5IsConsumedByTheUnmodifiedRecord) {
    Register(kF5);
    keys.Press(kCtrl);
    keys.Press(kF5);
    Tick();
    keys.Release(kCtrl);
    Tick();
    Tick();
    EXPECT_TRUE(fired.empty());
    keys.Release(kF5);
    Tick();
    keys.Press(kF5);
    Tick();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Hotkeys, ModifiersMustMatchExactly) {
    struct Case {
        std::vector<int> held;
        bool fires;
    } cases[] = {
        {{kCtrl}, true},
        {{kCtrl, kShift}, false},
        {{}, false},
        {{kCtrl, 91}, false},  // the Windows key counts as a modifier too
    };
    for (const Case& c : cases) {
        HotkeyTable local{keys, timer};
        int count = 0;
        local.RegisterHotkey([&](int) { ++count; }, kF5, 2, 0, 0, 1);
        for (int key : c.held) keys.Press(key);
        keys.Press(kF5);
        local.PollHotkeys();
        EXPECT_EQ(count, c.fires ? 1 : 0) << c.held.size();
        for (int key : c.held) keys.Release(key);
        keys.Release(kF5);
    }
}

TEST_F(Hotkeys, TheSecondKeyMustBeDown) {
    Register(kF5, 0, 'A');
    keys.Press(kF5);
    Tick();
    EXPECT_TRUE(fired.empty());  // consumed
    keys.Press('A');
    Tick();
    EXPECT_TRUE(fired.empty());
    keys.Release(kF5);
    Tick();
    keys.Press(kF5);
    Tick();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Hotkeys, NonDirectHandlersRunOnAWorkerWithoutHoldingUpThePoll) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> ranOn;
    std::atomic<int> runs{0};
    table.RegisterHotkey(
        [&](int) {
            if (runs++ == 0) ranOn.set_value(std::this_thread::get_id());
            released.wait();
        },
        kF5);
    keys.Press(kF5);
    Tick();  // returns although the handler still waits
    EXPECT_NE(ranOn.get_future().get(), std::this_thread::get_id());
    keys.Release(kF5);
    Tick();
    keys.Press(kF5);
    Tick();
    release.set_value();
    table.JoinWorkers();
    EXPECT_EQ(runs.load(), 2);
}

TEST_F(Hotkeys, AWorkerThatCannotStartConsumesThePress) {
    int attempts = 0;
    table.SetWorkerStarter([&](std::function<void()>) {
        ++attempts;
        return false;
    });
    table.RegisterHotkey([](int) {}, kF5);
    keys.Press(kF5);
    Tick();
    Tick();
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(table.Records()[0].state, HotkeyState::Done);
}

// Key state that answers from the fake and records what each poll asked.
class AskedKeys : public kelvane::platform::KeyState {
  public:
    bool IsKeyDown(int virtualKey) override { return keys.IsKeyDown(virtualKey); }
    KeySet DownKeys(const KeySet& wanted) override {
        asked.push_back(wanted);
        return KeyState::DownKeys(wanted);
    }
    FakeKeyState keys;
    std::vector<KeySet> asked;
};

TEST(HotkeyPoll, APollAsksOnceForTheRecordedKeysAndTheModifiersOnly) {
    AskedKeys keys;
    RecordingTimer timer;
    HotkeyTable table{keys, timer};
    int fired = 0;
    table.RegisterHotkey([&](int) { ++fired; }, kF5, 0, 'A', 0, 1);
    table.RegisterHotkey([&](int) { ++fired; }, -1, 0, 0, 0, 1);  // left button, on release
    keys.keys.Press(kF5);
    keys.keys.Press('A');
    keys.keys.Press(kF6);  // down, but no record wants it
    keys.asked.clear();    // the registrations asked for their own keys
    timer.tick();
    ASSERT_EQ(keys.asked.size(), 1u);
    KeySet expected;
    for (int key : {kF5, int{'A'}, 1, kShift, kCtrl, 18, 91}) expected.set(key);
    EXPECT_EQ(keys.asked[0], expected);
    EXPECT_EQ(fired, 1);
    EXPECT_LT(table.KeyStateOf(kF5), 0);
    EXPECT_EQ(table.KeyStateOf(kF6), 0);
}

TEST_F(Hotkeys, ADirectHandlerMayRegisterMoreKeys) {
    table.RegisterHotkey([this](int) { Register(kF6); }, kF5, 0, 0, 0, 1);
    keys.Press(kF5);
    Tick();
    EXPECT_EQ(table.Records().size(), 2u);
}

// Key events as a window system reports them: the test moves the keys, and
// each change is told to the listener as the backend's thread would.
class HeardKeys : public kelvane::platform::KeyEvents {
  public:
    bool Listen(Listener listener) override {
        if (!available) return false;
        this->listener = std::move(listener);
        return true;
    }
    void Watch(const KeySet& keys) override { watched = keys; }
    KeySet DownKeys(const KeySet& wanted) override { return down & wanted; }
    void Stop() override {
        ++stops;
        listener = nullptr;
    }
    void Move(int key, bool isDown) {
        const KeySet before = down & watched;
        down[key] = isDown;
        if (listener && (down & watched) != before) listener(down & watched);
    }

    bool available = true;
    Listener listener;
    KeySet watched;
    KeySet down;
    int stops = 0;
};

// The table hearing its keys, the changes posted to a queue that stands for
// the table's thread.
class HeardHotkeys : public ::testing::Test {
  protected:
    FakeKeyState polled;  // never read while listening
    RecordingTimer timer;
    HeardKeys heard;
    std::vector<std::function<void()>> posted;
    std::unique_ptr<HotkeyTable> table = MakeTable();
    std::vector<int> fired;

    std::unique_ptr<HotkeyTable> MakeTable() {
        auto made = std::make_unique<HotkeyTable>(polled, timer);
        made->ListenTo(heard, [this](std::function<void()> call) { posted.push_back(call); });
        return made;
    }
    int Register(int key) {
        return table->RegisterHotkey([this](int id) { fired.push_back(id); }, key, 0, 0, 0, 1);
    }
    void RunPosted() {
        std::vector<std::function<void()>> calls;
        calls.swap(posted);
        for (auto& call : calls) call();
    }
};

TEST_F(HeardHotkeys, NoPollRunsAndTheRecordsKeysAreWatched) {
    Register(kF5);
    Register(-kF6);
    EXPECT_TRUE(table->Listening());
    EXPECT_TRUE(timer.periods.empty());
    KeySet expected;
    for (int key : {kF5, kF6, kShift, kCtrl, 18, 91}) expected.set(key);
    EXPECT_EQ(heard.watched, expected);
}

TEST_F(HeardHotkeys, ATapFiresOnceThoughItsTwoChangesWaitTogether) {
    const int id = Register(kF5);
    heard.Move(kF5, true);
    heard.Move(kF5, false);  // up again before the table's thread turns
    RunPosted();
    EXPECT_EQ(fired, std::vector<int>{id});
    EXPECT_EQ(table->Records()[0].state, HotkeyState::Idle);

    heard.Move(kF5, true);
    heard.Move(kCtrl, true);  // a further change while F5 is held
    heard.Move(kCtrl, false);
    RunPosted();
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(HeardHotkeys, NothingFiresAfterTheStopNotEvenAChangeHeardBefore) {
    Register(kF5);
    heard.Move(kF5, true);
    table->Stop();
    EXPECT_EQ(heard.stops, 1);
    RunPosted();
    table->OnKeysChanged(heard.down);
    EXPECT_TRUE(fired.empty());

    // A change still waiting when the table goes finds it gone.
    table = MakeTable();
    Register(kF6);
    heard.Move(kF6, true);
    table.reset();
    RunPosted();
    EXPECT_TRUE(fired.empty());
}

TEST_F(HeardHotkeys, WithoutKeyEventsTheFirstRegistrationStartsThePoll) {
    heard.available = false;
    Register(kF5);
    EXPECT_FALSE(table->Listening());
    EXPECT_EQ(timer.periods, std::vector<int>{10});
    polled.Press(kF5);
    timer.tick();
    EXPECT_EQ(fired.size(), 1u);
}

// A key held while its record is made (the program starting with F5 down)
// fires nothing until it has been let go, whether heard or polled.
TEST(HotkeyStart, AKeyAlreadyDownFiresNothingUntilLetGo) {
    for (const bool listening : {true, false}) {
        FakeKeyState polled;
        RecordingTimer timer;
        HeardKeys heard;
        heard.available = listening;
        std::vector<std::function<void()>> posted;
        HotkeyTable table{polled, timer};
        table.ListenTo(heard, [&](std::function<void()> call) { posted.push_back(call); });
        const auto press = [&](int key, bool down) {
            heard.Move(key, down);
            if (down)
                polled.Press(key);
            else
                polled.Release(key);
            if (!listening) timer.tick();
            for (auto& call : posted) call();
            posted.clear();
        };
        int fired = 0;
        for (int key : {kF5, kF6}) {
            heard.down.set(key);
            polled.Press(key);
        }
        for (int key : {kF5, -kF6}) table.RegisterHotkey([&](int) { ++fired; }, key, 0, 0, 0, 1);
        press(kShift, true);
        press(kShift, false);
        press(kF6, false);
        press(kF5, false);
        EXPECT_EQ(fired, 0) << listening;
        press(kF5, true);
        press(kF6, true);
        press(kF6, false);
        EXPECT_EQ(fired, 2) << listening;
    }
}

}  // namespace
