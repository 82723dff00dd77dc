// The store's duties off the window's thread: against the local store they
// show their results on the window's thread; against a store that is silent
// or drips its bytes the window's event loop keeps turning, the label is left
// as it was and the offline mark still ends.
#include "app/store_duties.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "store_fixture.h"
#include "support/quiet_store.h"
#include "text/gbk.h"
#include "ui/qt_app.h"

namespace kelvane::testing {
namespace {

using text::Gbk;

// Runs the window's event loop until `done` holds or `limitMs` passed, with
// a 10 ms timer; the longest time between two of its ticks.
template <typename Done>
qint64 LongestGapWhile(Done done, int limitMs) {
    QElapsedTimer sinceTick;
    QElapsedTimer total;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    total.start();
    ticker.start(10);
    while (!done() && total.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    longest = std::max(longest, sinceTick.elapsed());
    return longest;
}

class StoreDutiesTest : public store::testing::StoreTest {
  protected:
    void SetUp() override {
        TestApplication();
        StoreTest::SetUp();
    }
};

TEST_F(StoreDutiesTest, ResultsArriveOnTheWindowsThread) {
    Admin("insert into yonghu (MAC, MD5, on1, sj) values ('A', '', 1, ''), ('B', '', 1, '')");
    Admin("update yonghu set seen = utc_timestamp() - interval 1 hour");
    app::StoreDuties duties(client_, FreshFolder("duties"));
    duties.SetMachine("A");

    std::vector<std::string> shown;
    std::size_t lineups = 0;
    bool marked = false;
    QThread* seenOn = nullptr;
    duties.LoadLineups([&](lineup::LineupLibrary library) {
        lineups = library.lineupNames.size();
        seenOn = QThread::currentThread();
    });
    duties.RefreshOnlineCounter([&](const std::string& label, const std::string& text) {
        shown.push_back(text::Utf8(label) + " " + text::Utf8(text));
    });
    LongestGapWhile([&] { return duties.Running() == 0; }, 10000);
    EXPECT_EQ(lineups, 4u);
    EXPECT_EQ(seenOn, QThread::currentThread());
    EXPECT_EQ(shown, std::vector<std::string>{"标签14 当前在线：2人"});
    // The refresh said that this machine, and no other, still runs.
    EXPECT_EQ(AdminValue("select group_concat(MAC) as v from yonghu "
                         "where seen > utc_timestamp() - interval 1 minute"),
              "A");

    duties.MarkOffline([&] { marked = true; });
    LongestGapWhile([&] { return marked; }, 10000);
    EXPECT_TRUE(marked);
    EXPECT_EQ(AdminValue("select on1 as v from yonghu where MAC='A'"), "0");
    // The mark is the last duty.
    duties.RefreshOnlineCounter([&](const std::string&, const std::string&) { ADD_FAILURE(); });
    EXPECT_EQ(duties.Running(), 0);
}

TEST(StoreDutiesOnABadStore, TheEventLoopKeepsTurningAndTheLabelStays) {
    TestApplication();
    for (const auto manner : {QuietStore::Manner::kSilent, QuietStore::Manner::kDrip}) {
        QuietStore quiet(manner);
        ASSERT_NE(quiet.port(), 0);
        store::StoreSettings settings;
        settings.host = "127.0.0.1";
        settings.port = quiet.port();
        settings.user = "kelvane";
        settings.password = "irrelevant";
        settings.deadlineMs = 1500;
        app::StoreDuties duties(settings, FreshFolder("bad-store"));

        bool shown = false;
        bool loaded = false;
        duties.RefreshOnlineCounter([&](const std::string&, const std::string&) { shown = true; });
        duties.LoadLineups([&](lineup::LineupLibrary) { loaded = true; });
        QElapsedTimer clock;
        clock.start();
        // Blocking the loop would show as a gap of the whole deadline.
        EXPECT_LT(LongestGapWhile([&] { return duties.Running() == 0; }, 10000), 500);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(loaded);  // without the shared line-ups

        bool marked = false;
        clock.restart();
        duties.MarkOffline([&] { marked = true; });
        EXPECT_LT(LongestGapWhile([&] { return marked; }, 10000), 500);
        EXPECT_TRUE(marked);
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

}  // namespace
}  // namespace kelvane::testing
