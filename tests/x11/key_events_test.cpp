// Key events heard through the X Input extension on a real X server, and
// the hotkey table hearing them: a tap of a few microseconds, a held key, a
// key held before listening began, and a stop while no key moves.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "hotkeys/hotkey_table.h"
#include "support/manual_timer.h"
#include "x11/x11_fixture.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;
using platform::KeySet;

constexpr int kF5 = 116;
constexpr int kF6 = 117;
constexpr int kF7 = 118;
constexpr int kLeftButton = 1;

KeySet Keys(std::initializer_list<int> keys) {
    KeySet set;
    for (int key : keys) set.set(key);
    return set;
}

// What the listener heard, from the backend's thread.
class Heard {
  public:
    platform::KeyEvents::Listener Listener() {
        return [this](const KeySet& down) {
            std::lock_guard lock(mutex_);
            changes_.push_back(down);
            changed_.notify_all();
        };
    }
    // The changes heard once `count` have come (or after 2 s, those there are).
    std::vector<KeySet> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 2s, [&] { return changes_.size() >= count; });
        return changes_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<KeySet> changes_;
};

class X11KeyEvents : public X11Engine {
  protected:
    platform::KeyEvents& events() { return *platform.services().keyEvents; }
    void TearDown() override {
        events().Stop();
        for (const char* key : {"F5", "F6", "F7"}) FakeKey(key, false);
    }
};

TEST_F(X11KeyEvents, ATapOfMicrosecondsIsHeardDownThenUpAndOtherKeysNotAtAll) {
    Heard heard;
    events().Watch(Keys({kF5, kF6}));
    ASSERT_TRUE(events().Listen(heard.Listener()));
    FakeTap("F5");
    FakeTap("F7");  // not watched
    FakeTap("F6");
    std::this_thread::sleep_for(100ms);  // room for a change too many
    EXPECT_EQ(heard.WaitFor(4), (std::vector<KeySet>{Keys({kF5}), {}, Keys({kF6}), {}}));
}

TEST_F(X11KeyEvents, AHeldKeyIsOneChangeAndTheButtonsAreHeardToo) {
    TestWindow window(300, 200);  // the clicks land here, not on the desktop
    ASSERT_TRUE(kit->Bind(window.handle(), 0, 0, 0, 0, 1));
    kit->MoveTo(50, 60);
    Heard heard;
    events().Watch(Keys({kF5, kLeftButton}));
    ASSERT_TRUE(events().Listen(heard.Listener()));
    FakeKey("F5", true);
    std::this_thread::sleep_for(700ms);  // past the server's key repeat delay
    FakeButton(1, true);
    FakeButton(1, false);
    FakeKey("F5", false);
    EXPECT_EQ(heard.WaitFor(4),
              (std::vector<KeySet>{Keys({kF5}), Keys({kF5, kLeftButton}), Keys({kF5}), {}}));
}

TEST_F(X11KeyEvents, AKeyHeldBeforeListeningIsDownButNoChange) {
    FakeKey("F5", true);
    Heard heard;
    events().Watch(Keys({kF5}));
    ASSERT_TRUE(events().Listen(heard.Listener()));
    EXPECT_EQ(events().DownKeys(Keys({kF5, kF6})), Keys({kF5}));
    FakeKey("F5", false);
    EXPECT_EQ(heard.WaitFor(1), std::vector<KeySet>{KeySet{}});
    EXPECT_EQ(events().DownKeys(Keys({kF5})), KeySet{});
}

TEST_F(X11KeyEvents, StopReturnsAtOnceWhileNoKeyMovesAndNothingIsHeardAfter) {
    Heard heard;
    events().Watch(Keys({kF5}));
    ASSERT_TRUE(events().Listen(heard.Listener()));
    std::this_thread::sleep_for(50ms);  // the thread sleeps in its wait
    const auto before = std::chrono::steady_clock::now();
    events().Stop();
    // Not a speed figure: a stop that waited for the next key would never end.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    FakeTap("F5");
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(heard.WaitFor(0).empty());
    // Listening again works after a stop.
    ASSERT_TRUE(events().Listen(heard.Listener()));
    FakeTap("F5");
    EXPECT_EQ(heard.WaitFor(2).size(), 2u);
}

// The table on the heard keys, its thread standing in the test's own: a tap
// no poll would see fires its record, and a held key fires it once.
TEST_F(X11KeyEvents, TheTableFiresATapAndAHeldKeyOnce) {
    ManualTimer timer;
    std::mutex mutex;
    std::deque<std::function<void()>> posted;
    hotkeys::HotkeyTable table{*platform.services().keys, timer};
    table.ListenTo(events(), [&](std::function<void()> call) {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(call));
    });
    int fired = 0;
    table.RegisterHotkey([&](int) { ++fired; }, kF5, 0, 0, 0, 1);
    ASSERT_TRUE(table.Listening());
    const auto runPosted = [&](std::chrono::milliseconds during) {
        const auto end = std::chrono::steady_clock::now() + during;
        while (std::chrono::steady_clock::now() < end) {
            std::deque<std::function<void()>> calls;
            {
                std::lock_guard lock(mutex);
                calls.swap(posted);
            }
            for (auto& call : calls) call();
            std::this_thread::sleep_for(5ms);
        }
    };
    FakeTap("F5");
    runPosted(200ms);
    EXPECT_EQ(fired, 1);
    FakeKey("F5", true);
    runPosted(700ms);  // past the server's key repeat delay
    FakeKey("F5", false);
    runPosted(100ms);
    EXPECT_EQ(fired, 2);
    table.Stop();
    FakeTap("F5");
    runPosted(100ms);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(timer.periodMs == 0);  // no poll was started
}

}  // namespace
}  // namespace kelvane::testing
