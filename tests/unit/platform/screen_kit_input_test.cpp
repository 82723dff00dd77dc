#include <gtest/gtest.h>

#include "engine/screen_kit.h"
#include "platform/fake/fake_platform.h"

namespace {

using kelvane::engine::ScreenKit;
using kelvane::platform::InputKind;
using kelvane::platform::InputRecord;
using kelvane::platform::fake::FakePlatform;
using kelvane::platform::fake::FakeWindow;
using kelvane::platform::fake::SentInput;

constexpr kelvane::platform::WindowHandle kGame = 500;

class ScreenKitInput : public ::testing::Test {
  protected:
    FakePlatform platform;
    ScreenKit kit{platform.services()};

    std::vector<SentInput> Sent() const { return platform.input.Sent(); }
    void BindGameAt(int x, int y) {
        platform.screen.AddWindow(kGame, FakeWindow{{x, y}, {800, 600}});
        ASSERT_TRUE(kit.Bind(kGame, 0, 0, 0, 0, 1));
    }
};

void ExpectPause(const SentInput& from, const SentInput& to, int baseMs) {
    EXPECT_GE(to.atMs - from.atMs, baseMs);
    EXPECT_LE(to.atMs - from.atMs, baseMs + 8);
}

TEST_F(ScreenKitInput, MoveToScalesScreenPointsUpToTheAbsoluteRange) {
    struct Case {
        int x, y;
        std::int32_t dx, dy;
    } cases[] = {
        {0, 0, 0, 0},
        {1919, 1079, 65535, 65535},
        {960, 540, 32785, 32798},  // ceil(62913600 / 1919), ceil(35388900 / 1079)
        {1, 1, 35, 61},            // a fraction rounds up, never down
    };
    for (const Case& c : cases) {
        platform.input.Clear();
        kit.MoveTo(c.x, c.y);
        ASSERT_EQ(Sent().size(), 1u);
        const InputRecord r = Sent()[0].record;
        EXPECT_EQ(r.kind, InputKind::Mouse);
        EXPECT_EQ(r.mouse.dx, c.dx) << c.x;
        EXPECT_EQ(r.mouse.dy, c.dy) << c.y;
        EXPECT_EQ(r.mouse.flags, 0x8001u);
        EXPECT_EQ(r.mouse.timeMs, static_cast<std::uint32_t>(platform.clock.NowMs()));
    }
}

TEST_F(ScreenKitInput, MoveToConvertsClientPointsOfTheBoundWindow) {
    BindGameAt(100, 50);
    kit.MoveTo(0, 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].record.mouse.dx, 3416);  // ceil(100 * 65535 / 1919)
    EXPECT_EQ(Sent()[0].record.mouse.dy, 3037);  // ceil(50 * 65535 / 1079)
    EXPECT_EQ(kit.lastX, 0);
    EXPECT_EQ(kit.lastY, 0);
}

TEST_F(ScreenKitInput, DoubleClickIsTwoClicksEachFollowedByAPause) {
    kit.MoveTo(300, 200);
    platform.input.Clear();
    const std::int64_t startMs = platform.clock.NowMs();
    kit.LeftDoubleClick();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    const std::uint32_t flags[] = {0x0002, 0x0004, 0x0002, 0x0004};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].record.mouse.flags, flags[i]);
        EXPECT_EQ(sent[i].record.mouse.dx, 300);
        EXPECT_EQ(sent[i].record.mouse.dy, 200);
    }
    ExpectPause(sent[0], sent[1], 25);
    ExpectPause(sent[1], sent[2], 25);
    ExpectPause(sent[2], sent[3], 25);
    const std::int64_t afterLastUp = platform.clock.NowMs() - sent[3].atMs;
    EXPECT_GE(afterLastUp, 25);
    EXPECT_LE(afterLastUp, 33);
    EXPECT_GE(platform.clock.NowMs() - startMs, 100);
    EXPECT_LE(platform.clock.NowMs() - startMs, 132);
    EXPECT_EQ(kit.buttonState[1], 0);
}

TEST_F(ScreenKitInput, ButtonStateFollowsTheLeftButton) {
    kit.LeftDown();
    EXPECT_EQ(kit.buttonState[1], 128);
    kit.LeftUp();
    EXPECT_EQ(kit.buttonState[1], 0);
}

TEST_F(ScreenKitInput, MoveAndClickWaitsThirtyMillisecondsUnlessToldOtherwise) {
    kit.MoveAndClick(10, 10);
    kit.MoveAndClick(10, 10, 200);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].record.mouse.flags, 0x8001u);
    ExpectPause(sent[0], sent[1], 30);
    ExpectPause(sent[1], sent[2], 25);
    ExpectPause(sent[3], sent[4], 200);
}

TEST_F(ScreenKitInput, KeyPressSendsDownAndUpPerCountBackToBack) {
    struct Case {
        int count;
        std::size_t records;
    } cases[] = {{1, 2}, {3, 6}, {0, 2}, {-4, 2}};
    for (const Case& c : cases) {
        platform.input.Clear();
        kit.KeyPress(68, c.count);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), c.records) << c.count;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const InputRecord& r = sent[i].record;
            EXPECT_EQ(r.kind, InputKind::Keyboard);
            EXPECT_EQ(r.key.virtualKey, 68);
            EXPECT_EQ(r.key.scanCode, 32);
            EXPECT_EQ(r.key.flags, i % 2 == 0 ? 0u : 0x0002u);
            if (i % 2 == 1) {
                ExpectPause(sent[i - 1], sent[i], 25);
            } else if (i > 0) {
                // No pause between one press's key up and the next key down.
                EXPECT_EQ(sent[i].atMs, sent[i - 1].atMs);
            }
        }
    }
}

TEST_F(ScreenKitInput, KeyPressOutsideOneTo256SendsNothing) {
    for (int key : {0, -1, 257, 300}) kit.KeyPress(key);
    EXPECT_TRUE(Sent().empty());
    kit.KeyPress(256);  // the low byte of 256 is virtual key 0
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].record.key.virtualKey, 0);
}

TEST_F(ScreenKitInput, KeyPressUsesTheFixedScanCodesAndTheExtendedFlag) {
    struct Case {
        int code;
        int virtualKey;
        int scanCode;
        bool extended;
    } cases[] = {
        {160, 16, 42, false},
        {161, 16, 54, false},
        {162, 17, 29, false},
        {163, 17, 29, true},
        {164, 18, 56, false},
        {165, 18, 56, true},
        {144, 144, 69, true},
        {36, 36, 71, true},
        {40, 40, 80, true},
        {46, 46, 83, true},
        {91, 91, 91, true},
        {94, 94, 94, true},
        {111, 111, 53, true},
        {14, 13, 28, true},
        {58, 45, 82, false},
        {62, 36, 71, false},
        {137, 37, 75, false},
        {139, 40, 80, false},
        {112, 112, 59, false},  // not in the table: the
                                // system's mapping
        {13, 13, 28, false},
    };
    for (const Case& c : cases) {
        platform.input.Clear();
        kit.KeyPress(c.code);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 2u) << c.code;
        const std::uint32_t extended = c.extended ? 0x0001 : 0;
        EXPECT_EQ(sent[0].record.key.virtualKey, c.virtualKey) << c.code;
        EXPECT_EQ(sent[0].record.key.scanCode, c.scanCode) << c.code;
        EXPECT_EQ(sent[0].record.key.flags, extended) << c.code;
        EXPECT_EQ(sent[1].record.key.flags, extended | 0x0002) << c.code;
    }
}

TEST_F(ScreenKitInput, PausesCoverBaseToBasePlusJitter) {
    for (int i = 0; i < 2000; ++i) kit.KeyPress(68);
    const auto sleeps = platform.clock.Sleeps();
    ASSERT_EQ(sleeps.size(), 2000u);
    EXPECT_EQ(*std::min_element(sleeps.begin(), sleeps.end()), 25);
    EXPECT_EQ(*std::max_element(sleeps.begin(), sleeps.end()), 33);
}

TEST_F(ScreenKitInput, NothingIsSentAfterUnbind) {
    BindGameAt(0, 0);
    kit.Unbind();
    EXPECT_FALSE(kit.inputEnabled);
    kit.MoveTo(10, 10);
    kit.LeftDoubleClick();
    kit.MoveAndClick(5, 5);
    kit.KeyPress(68);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(platform.clock.Sleeps().empty());
    EXPECT_EQ(kit.lastX, 0);
}

// A platform without a display has no input sink: the calls have nothing to
// send to and must not reach for one, yet the kit keeps its own pointer
// state, which later calls read, as with a sink.
TEST(ScreenKitWithoutInput, InputKeepsOnlyThePointerStateWithoutAnInputSink) {
    FakePlatform platform;
    auto services = platform.services();
    services.input = nullptr;
    ScreenKit kit{services};
    kit.MoveTo(12, 34);
    kit.LeftDown();
    EXPECT_EQ(kit.lastX, 12);
    EXPECT_EQ(kit.lastY, 34);
    EXPECT_EQ(kit.buttonState[1], 128);
    kit.LeftUp();
    EXPECT_EQ(kit.buttonState[1], 0);
    kit.MoveAndClick(56, 78);
    kit.LeftDoubleClick();
    kit.KeyPress(68, 2);
    EXPECT_EQ(kit.lastX, 56);
    EXPECT_EQ(kit.lastY, 78);
    EXPECT_EQ(kit.buttonState[1], 0);
}

}  // namespace
