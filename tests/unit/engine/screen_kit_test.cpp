#include "engine/screen_kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>

#include "platform/fake/fake_input.h"
#include "platform/fake/fake_screen.h"
#include "platform/files.h"
#include "platform/picture_screen.h"
#include "text/gbk.h"
#include "unit/engine/test_support.h"
#include "unit/special_files.h"

namespace kelvane::engine {
namespace {

using platform::Point;
using platform::Size;
using platform::WindowHandle;
using testing::Lines;
using testing::LongLine;
using testing::ManualClock;
using testing::RecordingMessages;
using testing::Rows;

const Rows kA = {"#.#", "###", "#.#"};
const Rows kB = {"##.", "###", "##."};

// Desktop 1 and window 5, whose top-level window is 6; screen pixel (x, y)
// is blue x, green y, red 7.
class TestScreen : public platform::Screen {
  public:
    WindowHandle DesktopWindow() override { return 1; }
    bool WindowExists(WindowHandle window) override { return windows.count(window) != 0; }
    bool WindowThreadProcess(WindowHandle, int& threadId, int& processId) override {
        threadId = processId = 1;
        return true;
    }
    bool PingWindow(WindowHandle, int) override { return true; }
    Size ClientSize(WindowHandle window) override { return window == 1 ? primary : client; }
    Point ClientToScreen(WindowHandle window, Point p) override {
        return window == 1 ? p : Point{p.x + origin.x, p.y + origin.y};
    }
    WindowHandle TopLevelAncestor(WindowHandle window) override { return window == 5 ? 6 : window; }
    bool IsMinimized(WindowHandle window) override { return minimized && window == 6; }
    Size PrimaryScreenSize() override { return primary; }
    bool CopyScreen(Point from, Size size, std::vector<std::uint8_t>& bgr) override {
        ++copies;
        if (copyFails || from.x < 0 || from.y < 0 || from.x + size.width > primary.width ||
            from.y + size.height > primary.height) {
            return false;
        }
        bgr.clear();
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                bgr.push_back(static_cast<std::uint8_t>(from.x + x));
                bgr.push_back(static_cast<std::uint8_t>(from.y + y));
                bgr.push_back(7);
            }
        }
        return true;
    }

    std::set<WindowHandle> windows{1, 5};
    Size client{100, 100};
    Point origin{0, 0};
    Size primary{200, 150};
    bool minimized = false;
    bool copyFails = false;
    int copies = 0;
};

// A picture screen that counts its copies.
class CountingScreen : public platform::PictureScreen {
  public:
    using PictureScreen::PictureScreen;
    bool CopyScreen(Point from, Size size, std::vector<std::uint8_t>& bgr) override {
        ++copies;
        return PictureScreen::CopyScreen(from, size, bgr);
    }
    int copies = 0;
};

std::string ProgramFileName() {
    return KELVANE_TEST_PROGRAM_NAME;
}

struct Rect {
    int x1, y1, x2, y2;
    friend bool operator==(const Rect&, const Rect&) = default;
};

TEST(ScreenKitTest, ConstructionValues) {
    ScreenKit kit(platform::Services{});
    EXPECT_EQ(kit.boundWindow, platform::kNoWindow);
    EXPECT_TRUE(kit.inputEnabled);
    EXPECT_EQ(kit.displayMode, 0);
    EXPECT_EQ(kit.keyHoldMs, 25);
    EXPECT_EQ(kit.clickHoldMs, 25);
    EXPECT_EQ(kit.jitterMs, 8);
    EXPECT_TRUE(kit.autoRelease);
    EXPECT_FALSE(kit.quiet);
    EXPECT_EQ(kit.currentDictionary, 0);
    EXPECT_TRUE(kit.resourceDir.empty());
    EXPECT_TRUE(kit.picture.Empty());
    for (const DictionarySlot& slot : kit.slots) EXPECT_TRUE(slot.entries->empty());
}

TEST(ScreenKitCaptureTest, ClipsToTheClientArea) {
    platform::PictureScreen screen(1920, 1080, {});
    ScreenKit kit(platform::Services{.screen = &screen});
    const std::vector<std::pair<Rect, Rect>> cases = {
        {{400, 900, 1500, 500}, {400, 900, 1500, 1079}},
        {{440, 1045, 35, 35}, {440, 1045, 1919, 1079}},
        {{-5, 0, 10, 10}, {0, 0, 10, 10}},
        {{1920, 5, 3, 6}, {0, 5, 3, 6}},
        {{7, 1080, 7, 200000}, {7, 0, 7, 1079}},
        {{7, 8, 7, 8}, {7, 8, 7, 8}},
    };
    for (const auto& [request, clipped] : cases) {
        Rect r = request;
        ASSERT_TRUE(kit.CaptureRegion(r.x1, r.y1, r.x2, r.y2));
        EXPECT_EQ(r, clipped);
        EXPECT_EQ(kit.picture.width, clipped.x2 - clipped.x1 + 1);
        EXPECT_EQ(kit.picture.height, clipped.y2 - clipped.y1 + 1);
        EXPECT_EQ(kit.picture.pixels.size(), static_cast<std::size_t>(kit.picture.Size()));
    }
    int x1 = 1900, y1 = 1070;
    ASSERT_TRUE(kit.CaptureRegion(x1, y1));
    EXPECT_EQ(kit.picture.width, 20);
    EXPECT_EQ(kit.picture.height, 10);
}

TEST(ScreenKitCaptureTest, OnePixelRectangleGivesThreeBytes) {
    TestScreen screen;
    ScreenKit kit(platform::Services{.screen = &screen});
    int x1 = 17, y1 = 9, x2 = 17, y2 = 9;
    ASSERT_TRUE(kit.CaptureRegion(x1, y1, x2, y2));
    EXPECT_EQ(kit.picture.pixels, (std::vector<std::uint8_t>{17, 9, 7}));
    kit.ReleasePicture();
    EXPECT_TRUE(kit.picture.Empty());
}

TEST(ScreenKitCaptureTest, ClipsToTheScreenAndWritesBack) {
    TestScreen screen;
    screen.origin = {-10, -20};
    screen.primary = {50, 60};
    ScreenKit kit(platform::Services{.screen = &screen});
    kit.boundWindow = 5;
    int x1 = 0, y1 = 0, x2 = 99, y2 = 99;
    ASSERT_EQ(kit.GrabWindowPicture(5, x1, y1, x2, y2, kit.picture), kCaptureOk);
    EXPECT_EQ((Rect{x1, y1, x2, y2}), (Rect{10, 20, 59, 79}));
    EXPECT_EQ(kit.picture.width, 50);
    EXPECT_EQ(kit.picture.height, 60);
    EXPECT_EQ(kit.picture.Pixel(0, 0)[0], 0);
    EXPECT_EQ(kit.picture.Pixel(49, 59)[1], 59);
}

TEST(ScreenKitCaptureTest, FailureCodes) {
    struct Case {
        const char* what;
        int expected;
        void (*setup)(TestScreen&, ScreenKit&);
    };
    const std::vector<Case> cases = {
        {"no such window", kCaptureNoWindow,
         [](TestScreen&, ScreenKit& kit) { kit.boundWindow = 99; }},
        {"minimized top-level window", kCaptureMinimized,
         [](TestScreen& screen, ScreenKit& kit) {
             kit.boundWindow = 5;
             screen.minimized = true;
         }},
        {"empty client area", kCaptureEmptyRectangle,
         [](TestScreen& screen, ScreenKit& kit) {
             kit.boundWindow = 5;
             screen.client = {0, 0};
         }},
        {"client area off the screen", kCaptureEmptyRectangle,
         [](TestScreen& screen, ScreenKit& kit) {
             kit.boundWindow = 5;
             screen.origin = {300, 10};
         }},
        {"copy fails", kCaptureReadFailed,
         [](TestScreen& screen, ScreenKit&) { screen.copyFails = true; }},
    };
    for (const Case& c : cases) {
        TestScreen screen;
        RecordingMessages messages;
        ScreenKit kit(platform::Services{.screen = &screen, .messages = &messages});
        c.setup(screen, kit);
        int x1 = 0, y1 = 0, x2 = 10, y2 = 10;
        CaptureBuffer out;
        EXPECT_EQ(kit.GrabWindowPicture(kit.boundWindow, x1, y1, x2, y2, out), c.expected)
            << c.what;
        EXPECT_TRUE(out.Empty()) << c.what;
        EXPECT_FALSE(kit.CaptureRegion(x1, y1, x2, y2)) << c.what;
        EXPECT_TRUE(kit.picture.Empty()) << c.what;
        ASSERT_EQ(messages.boxes.size(), 1u) << c.what;
        EXPECT_EQ(messages.boxes[0].caption, ProgramFileName());
        EXPECT_NE(messages.boxes[0].text.find("\n"), std::string::npos);
        EXPECT_NE(messages.boxes[0].text.find(std::to_string(kit.boundWindow)), std::string::npos);
    }
}

TEST(ScreenKitCaptureTest, QuietFailuresShowNothing) {
    TestScreen screen;
    screen.minimized = true;
    RecordingMessages messages;
    ScreenKit kit(platform::Services{.screen = &screen, .messages = &messages});
    kit.boundWindow = 5;
    kit.quiet = true;
    int x1 = 0, y1 = 0;
    EXPECT_FALSE(kit.CaptureRegion(x1, y1));
    EXPECT_TRUE(messages.boxes.empty());
}

TEST(ScreenKitCaptureTest, NoScreenService) {
    RecordingMessages messages;
    ScreenKit kit(platform::Services{.messages = &messages});
    int x1 = 0, y1 = 0;
    CaptureBuffer out;
    int x2 = 5, y2 = 5;
    EXPECT_EQ(kit.GrabWindowPicture(0, x1, y1, x2, y2, out), kCaptureUnavailable);
    EXPECT_FALSE(kit.CaptureRegion(x1, y1));
    EXPECT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(kit.RecognizeText(0, 0, 5, 5, "#128"), "");
}

// A 200 x 100 screen with "A" at (30, 40) and "B" at (60, 40), and input
// recorded on the test's clock.
class ScreenKitTextTest : public ::testing::Test {
  protected:
    ScreenKitTextTest()
        : screen_(200, 100, Pixels()),
          kit_(platform::Services{
              .screen = &screen_, .messages = &messages_, .clock = &clock_, .input = &input_}) {
        kit_.SetDictionary(0, Lines({LongLine(kA, "A"), LongLine(kB, "B")}));
    }

    static std::vector<std::uint8_t> Pixels() {
        CaptureBuffer picture = testing::BlackPicture(200, 100);
        testing::Paint(picture, 30, 40, kA);
        testing::Paint(picture, 60, 40, kB);
        return picture.pixels;
    }

    CountingScreen screen_;
    RecordingMessages messages_;
    ManualClock clock_;
    platform::fake::FakeInput input_{clock_};
    ScreenKit kit_;
};

TEST_F(ScreenKitTextTest, RecognizeTextGivesClientCoordinates) {
    std::vector<GlyphRecord> glyphs;
    EXPECT_EQ(kit_.RecognizeText(20, 35, 100, 50, "#128", 0.0f, "|", 0, &glyphs), "AB|");
    EXPECT_EQ(glyphs, (std::vector<GlyphRecord>{{"A", 30, 40, 32, 42}, {"B", 60, 40, 62, 42}}));
    EXPECT_TRUE(kit_.picture.Empty());
    EXPECT_EQ(kit_.RecognizeText(20, 35, 100, 50, "#128"), "AB");
}

TEST_F(ScreenKitTextTest, WithoutAutoReleaseThePictureStays) {
    kit_.autoRelease = false;
    EXPECT_EQ(kit_.RecognizeText(20, 35, 100, 50, "#128"), "AB");
    EXPECT_EQ(kit_.picture.width, 81);
    EXPECT_EQ(kit_.picture.height, 16);
    EXPECT_EQ(kit_.RecognizeText(0, 0, 5, 5, "#128"), "");
    EXPECT_EQ(kit_.picture.width, 6);
}

TEST_F(ScreenKitTextTest, FailedCaptureLeavesTheGlyphListAlone) {
    kit_.boundWindow = 1234;
    std::vector<GlyphRecord> glyphs = {{"keep", 0, 0, 0, 0}};
    EXPECT_EQ(kit_.RecognizeText(0, 0, 50, 50, "#128", 0.0f, {}, 0, &glyphs), "");
    EXPECT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(messages_.boxes.size(), 1u);
}

TEST_F(ScreenKitTextTest, FindTextReturnsTheFirstGlyphOfTheFirstNamePresent) {
    int x = 0, y = 0, index = 0;
    EXPECT_TRUE(kit_.FindText(0, 0, 199, 99, "C|B|A", "#128", 0.95f, x, y, index));
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(kit_.FindText(0, 0, 199, 99, "AB", "#128", 0.95f, x, y, index));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(kit_.picture.Empty());
    EXPECT_EQ(screen_.copies, 2);
    EXPECT_TRUE(clock_.sleeps.empty());
}

TEST_F(ScreenKitTextTest, FindTextWithoutTimeoutCapturesOnce) {
    int x = 0, y = 0, index = 0;
    kit_.autoRelease = true;
    EXPECT_FALSE(kit_.FindText(0, 0, 199, 99, "C", "#128", 0.95f, x, y, index));
    EXPECT_EQ((std::vector<int>{x, y, index}), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(screen_.copies, 1);
    EXPECT_TRUE(kit_.picture.Empty());
    EXPECT_FALSE(kit_.FindText(0, 0, 199, 99, "", "#128", 0.95f, x, y, index));
    EXPECT_EQ(x, -1);
}

TEST_F(ScreenKitTextTest, FindTextKeepsSearchingUntilTheTimeout) {
    int x = 0, y = 0, index = 0;
    FindTextOptions options;
    options.timeoutMs = 200;
    EXPECT_FALSE(kit_.FindText(0, 0, 199, 99, "C", "#128", 0.95f, x, y, index, options));
    ASSERT_FALSE(clock_.sleeps.empty());
    int slept = 0;
    for (const int pause : clock_.sleeps) {
        EXPECT_GE(pause, 60);
        EXPECT_LE(pause, 80);
        slept += pause;
    }
    EXPECT_GE(slept, 200);
    EXPECT_LT(slept - clock_.sleeps.back(), 200);
    EXPECT_EQ(screen_.copies, static_cast<int>(clock_.sleeps.size()) + 1);
    EXPECT_EQ(x, -1);
}

TEST_F(ScreenKitTextTest, FindTextClicksAtTheOffsetPointAfterItsPause) {
    int x = 0, y = 0, index = 0;
    FindTextOptions options;
    options.click = true;
    options.pauseMs = 45;
    options.dx = 5;
    options.dy = -7;
    const std::int64_t startMs = clock_.nowMs;
    EXPECT_TRUE(kit_.FindText(0, 0, 199, 99, "B", "#128", 0.95f, x, y, index, options));
    EXPECT_EQ(x, 60);  // the offsets are for the click only
    EXPECT_EQ(y, 40);
    const std::vector<platform::fake::SentInput> sent = input_.Sent();
    ASSERT_EQ(sent.size(), 3u);
    // The pointer goes to (65, 33) once the pause is over: on the 200 x 100
    // screen, ceil(65 * 65535 / 199) and 33 * 65535 / 99.
    EXPECT_EQ(sent[0].atMs - startMs, 45);
    EXPECT_EQ(sent[0].record.mouse.flags, platform::kMouseMove | platform::kMouseAbsolute);
    EXPECT_EQ(sent[0].record.mouse.dx, 21406);
    EXPECT_EQ(sent[0].record.mouse.dy, 21845);
    EXPECT_EQ(kit_.lastX, 65);
    EXPECT_EQ(kit_.lastY, 33);
    // Then one click there.
    EXPECT_EQ(sent[1].record.mouse.flags, platform::kMouseLeftDown);
    EXPECT_EQ(sent[2].record.mouse.flags, platform::kMouseLeftUp);
    EXPECT_EQ((std::pair{sent[2].record.mouse.dx, sent[2].record.mouse.dy}), (std::pair{65, 33}));

    // No click without the option, and none when nothing is found.
    input_.Clear();
    EXPECT_TRUE(kit_.FindText(0, 0, 199, 99, "B", "#128", 0.95f, x, y, index));
    EXPECT_FALSE(kit_.FindText(0, 0, 199, 99, "C", "#128", 0.95f, x, y, index, options));
    EXPECT_TRUE(input_.Sent().empty());
}

TEST_F(ScreenKitTextTest, NaNSimilarityReadsAsExactMatching) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(kit_.RecognizeText(20, 35, 100, 50, "#128", nan), "AB");
    int x = 0, y = 0, index = 0;
    EXPECT_TRUE(kit_.FindText(0, 0, 199, 99, "B", "#128", nan, x, y, index));
    EXPECT_EQ(x, 60);
}

// A fake screen that hears of window changes as an event-driven one does:
// `duringCopy` runs inside the next copies (once each), as if the window
// changed while its pixels were copied.
class HearingScreen : public platform::fake::FakeScreen {
  public:
    using FakeScreen::FakeScreen;
    std::uint64_t WindowChangesHeard() override { return heard; }
    bool CopyScreen(Point origin, Size size, std::vector<std::uint8_t>& bgr) override {
        if (!duringCopy.empty()) {
            const std::function<void()> change = std::move(duringCopy.front());
            duringCopy.erase(duringCopy.begin());
            change();
            ++heard;
        }
        return FakeScreen::CopyScreen(origin, size, bgr);
    }
    std::uint64_t heard = 0;
    std::vector<std::function<void()>> duringCopy;
};

// Reading a place again: "A" at (30, 40) and "B" at (60, 40) on a screen
// the test changes between readings of the rectangle (20, 35)..(100, 50).
class ScreenKitKeptReadingTest : public ::testing::Test {
  protected:
    ScreenKitKeptReadingTest()
        : kit_(platform::Services{.screen = &screen_, .messages = &messages_}) {
        screen_.Fill({0, 0}, {200, 100}, 0, 0, 0);
        Paint(30, 40, kA);
        Paint(60, 40, kB);
        kit_.SetDictionary(0, kDictionary);
    }

    void Paint(int x, int y, const Rows& rows) {
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] == '#') Set(x + static_cast<int>(c), y + static_cast<int>(r), 255);
    }
    void Set(int x, int y, std::uint8_t grey) { screen_.SetPixel({x, y}, grey, grey, grey); }
    std::string Read(std::vector<GlyphRecord>* glyphs = nullptr) {
        return kit_.RecognizeText(20, 35, 100, 50, "#128", 0.0f, {}, 0, glyphs);
    }

    const std::string kDictionary = Lines({LongLine(kA, "A"), LongLine(kB, "B")});
    HearingScreen screen_{{200, 100}};
    RecordingMessages messages_;
    ScreenKit kit_;
};

TEST_F(ScreenKitKeptReadingTest, UnchangedPixelsAreNotReadAgainAndOneChangedPixelIs) {
    std::vector<GlyphRecord> first;
    EXPECT_EQ(Read(&first), "AB");
    ASSERT_EQ(kit_.picturesRecognised, 1u);
    std::vector<GlyphRecord> again;
    EXPECT_EQ(Read(&again), "AB");
    EXPECT_EQ(again, first);
    EXPECT_EQ(kit_.picturesRecognised, 1u);
    EXPECT_EQ(screen_.CopyCount(), 2);  // still copied on every call
    EXPECT_TRUE(kit_.picture.Empty());

    // Each change is read, and so is taking it back; nothing outside the
    // rectangle is.
    struct Case {
        const char* what;
        int x, y;
        std::uint8_t grey;
        const char* reads;
        bool readAgain;
    } cases[] = {
        {"A's middle cell cleared", 31, 41, 0, "B", true},
        {"B's last cell dimmed below the threshold", 61, 42, 120, "A", true},
        {"a speck off the glyphs, first cell", 20, 35, 60, "AB", true},
        {"a speck off the glyphs, last cell", 100, 50, 60, "AB", true},
        {"a speck just outside", 101, 50, 255, "AB", false},
    };
    for (const Case& c : cases) {
        const std::uint8_t before = screen_.PixelAt({c.x, c.y})[0];
        const std::uint64_t recognised = kit_.picturesRecognised;
        Set(c.x, c.y, c.grey);
        EXPECT_EQ(Read(), c.reads) << c.what;
        EXPECT_EQ(kit_.picturesRecognised, recognised + (c.readAgain ? 1 : 0)) << c.what;
        Set(c.x, c.y, before);
        EXPECT_EQ(Read(), "AB") << c.what;
        EXPECT_EQ(kit_.picturesRecognised, recognised + (c.readAgain ? 2 : 0)) << c.what;
    }
}

TEST_F(ScreenKitKeptReadingTest, OtherArgumentsOrAnotherDictionaryReadAfresh) {
    EXPECT_EQ(Read(), "AB");
    struct Case {
        const char* what;
        std::function<std::string(ScreenKit&)> read;
        const char* reads;
    };
    const std::vector<Case> cases = {
        {"another rectangle",
         [](ScreenKit& kit) { return kit.RecognizeText(50, 35, 100, 50, "#128"); }, "B"},
        {"another colour",
         [](ScreenKit& kit) { return kit.RecognizeText(20, 35, 100, 50, "#300"); }, ""},
        {"fuzzy", [](ScreenKit& kit) { return kit.RecognizeText(20, 35, 100, 50, "#128", 0.9f); },
         "AB"},
        {"a separator",
         [](ScreenKit& kit) { return kit.RecognizeText(20, 35, 100, 50, "#128", 0.0f, "|"); },
         "AB|"},
        {"inverted",
         [](ScreenKit& kit) { return kit.RecognizeText(20, 35, 100, 50, "#128", 0.0f, {}, 1); },
         ""},
        {"another slot",
         [](ScreenKit& kit) {
             kit.SetDictionary(1, Lines({LongLine(kA, "a"), LongLine(kB, "b")}));
             return kit.RecognizeText(20, 35, 100, 50, "#128");
         },
         "ab"},
        {"a new dictionary in the slot",
         [](ScreenKit& kit) {
             kit.SetDictionary(1, LongLine(kB, "b"));
             return kit.RecognizeText(20, 35, 100, 50, "#128");
         },
         "b"},
    };
    for (const Case& c : cases) {
        const std::uint64_t recognised = kit_.picturesRecognised;
        EXPECT_EQ(c.read(kit_), c.reads) << c.what;
        EXPECT_EQ(kit_.picturesRecognised, recognised + 1) << c.what;
    }
    // The same dictionary text loaded again is the same dictionary.
    kit_.SetDictionary(0, kDictionary);
    EXPECT_EQ(Read(), "AB");
    const std::uint64_t recognised = kit_.picturesRecognised;
    kit_.SetDictionary(0, kDictionary);
    EXPECT_EQ(Read(), "AB");
    EXPECT_EQ(kit_.picturesRecognised, recognised);
}

TEST_F(ScreenKitKeptReadingTest, AFailedCaptureNeverHandsOutTheKeptReading) {
    EXPECT_EQ(Read(), "AB");
    screen_.SetCopyFails(true);
    std::vector<GlyphRecord> glyphs;
    EXPECT_EQ(Read(&glyphs), "");
    EXPECT_TRUE(glyphs.empty());
    EXPECT_EQ(messages_.boxes.size(), 1u);
    screen_.SetCopyFails(false);
    const std::uint64_t recognised = kit_.picturesRecognised;
    EXPECT_EQ(Read(), "AB");  // the pixels are the same, but what was seen is gone
    EXPECT_EQ(kit_.picturesRecognised, recognised + 1);

    // Nor does a window that was read and is now minimized.
    screen_.AddWindow(5, {.clientOrigin = {0, 0}, .clientSize = {200, 100}});
    kit_.boundWindow = 5;
    EXPECT_EQ(Read(), "AB");
    screen_.Window(5).minimized = true;
    EXPECT_EQ(Read(), "");
    EXPECT_EQ(messages_.boxes.size(), 2u);
}

// A window that changes while its pixels are copied is placed and copied
// again, so that what is read is where the window is; pixels copied in the
// meantime never pass for pixels already read.
TEST_F(ScreenKitKeptReadingTest, AWindowChangeHeardDuringACopyCopiesAgain) {
    screen_.AddWindow(5, {.clientOrigin = {0, 0}, .clientSize = {200, 100}});
    kit_.boundWindow = 5;
    struct Case {
        const char* what;
        std::vector<std::function<void()>> duringCopy;
        const char* reads;
        int copies;
    };
    const std::vector<Case> cases = {
        {"moved right by 30: only B lies in the rectangle",
         {[&] {
             screen_.Window(5).clientOrigin = {30, 0};
         }},
         "B",
         2},
        {"in place, A's middle cleared as the change is heard", {[&] { Set(31, 41, 0); }}, "B", 2},
        {"minimized", {[&] { screen_.Window(5).minimized = true; }}, "", 1},
        {"changes heard at every copy: three copies at most, the last one read",
         {[] {},
          [&] {
              screen_.Window(5).clientOrigin = {30, 0};
          },
          [] {}, [] {}},
         "B",
         3},
    };
    for (const Case& c : cases) {
        screen_.Window(5) = {.clientOrigin = {0, 0}, .clientSize = {200, 100}};
        Paint(30, 40, kA);
        EXPECT_EQ(Read(), "AB") << c.what;
        const std::size_t boxes = messages_.boxes.size();
        const int copies = screen_.CopyCount();
        screen_.duringCopy = c.duringCopy;
        EXPECT_EQ(Read(), c.reads) << c.what;
        EXPECT_EQ(screen_.CopyCount() - copies, c.copies) << c.what;
        EXPECT_EQ(messages_.boxes.size() - boxes, *c.reads == '\0' ? 1u : 0u) << c.what;
        screen_.duringCopy.clear();
    }
    // A picture captured while the window moved is taken again as well.
    screen_.Window(5) = {.clientOrigin = {0, 0}, .clientSize = {200, 100}};
    Set(30, 0, 77);
    screen_.duringCopy = {[&] { screen_.Window(5).clientOrigin = {30, 0}; }};
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(kit_.CaptureRegion(x1, y1, x2, y2));
    EXPECT_EQ(kit_.picture.pixels[0], 77);
}

class ScreenKitDictionaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kelvane_engine_" + std::to_string(std::random_device{}()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes `bytes` to a file below the test folder (a UTF-8 relative
    // path) and returns its full path as GBK text with backslashes.
    std::string Write(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = dir_ / platform::PathFromUtf8(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        std::string gbk = text::Gbk(platform::PathToUtf8(path));
        std::replace(gbk.begin(), gbk.end(), '/', '\\');
        return gbk;
    }

    std::filesystem::path dir_;
    RecordingMessages messages_;
    ScreenKit kit_{platform::Services{.messages = &messages_}};
};

TEST_F(ScreenKitDictionaryTest, SlotOutOfRange) {
    EXPECT_EQ(kit_.SetDictionary(10, "FFE$a$0.0.11$11"), 0);
    EXPECT_EQ(kit_.SetDictionary(-1, "FFE$a$0.0.11$11"), 0);
    EXPECT_EQ(kit_.currentDictionary, 0);
    EXPECT_EQ(messages_.boxes.size(), 2u);
    kit_.quiet = true;
    EXPECT_EQ(kit_.SetDictionary(10, "FFE$a$0.0.11$11"), 0);
    EXPECT_EQ(messages_.boxes.size(), 2u);
}

TEST_F(ScreenKitDictionaryTest, ShortContentFailsButSelectsTheSlot) {
    const std::string path = Write("short.txt", "abc");
    EXPECT_EQ(kit_.SetDictionary(3, path), 0);
    EXPECT_EQ(kit_.currentDictionary, 3);
    ASSERT_EQ(messages_.boxes.size(), 1u);
    EXPECT_EQ(messages_.boxes[0].caption, ProgramFileName());
    EXPECT_TRUE(kit_.slots[3].entries->empty());
}

TEST_F(ScreenKitDictionaryTest, FileInAFolderWithAChineseName) {
    const std::string path = Write("字库/pzzk.txt", Lines({LongLine(kA, text::Gbk("级"))}));
    EXPECT_NE(path.find('\\'), std::string::npos);
    EXPECT_EQ(kit_.SetDictionary(2, path), 1);
    EXPECT_EQ(kit_.currentDictionary, 2);
    ASSERT_EQ(kit_.slots[2].entries->size(), 1u);
    EXPECT_EQ(kit_.slots[2].entries->front().text, text::Gbk("级"));
    EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(ScreenKitDictionaryTest, ResourceFolderThenThePathTextItself) {
    Write("res/dict.txt", LongLine(kA, "R"));
    kit_.resourceDir = text::Gbk(dir_.string()) + "\\res\\";
    EXPECT_EQ(kit_.SetDictionary(0, "dict.txt"), 1);
    ASSERT_EQ(kit_.slots[0].entries->size(), 1u);
    EXPECT_EQ(kit_.slots[0].entries->front().text, "R");
    // No such file anywhere: the path is the dictionary text.
    EXPECT_EQ(kit_.SetDictionary(1, LongLine(kA, "T")), 1);
    ASSERT_EQ(kit_.slots[1].entries->size(), 1u);
    EXPECT_EQ(kit_.slots[1].entries->front().text, "T");
    EXPECT_EQ(kit_.SetDictionary(1, "missing\\pzzk.txt"), 1);
    EXPECT_TRUE(kit_.slots[1].entries->empty());
}

TEST_F(ScreenKitDictionaryTest, EncipheredFiles) {
    const std::string text = Lines({LongLine(kA, "A"), LongLine(kB, "B")});
    const std::string password = "abcdef123456";
    const std::string path = Write("pzzk.txt", EncipherDictionary(text, password));
    EXPECT_EQ(kit_.SetDictionary(0, path, password), 1);
    EXPECT_EQ(kit_.slots[0].entries->size(), 2u);
    EXPECT_EQ(kit_.SetDictionary(1, path), 1);  // no password: no usable line
    EXPECT_TRUE(kit_.slots[1].entries->empty());
    EXPECT_EQ(kit_.SetDictionary(2, path, "wrongwrong12"), 1);
    EXPECT_LT(kit_.slots[2].entries->size(), 2u);
    const std::string plain = Write("plain.txt", text);
    EXPECT_EQ(kit_.SetDictionary(3, plain, password), 1);
    EXPECT_EQ(kit_.slots[3].entries->size(), 2u);
    EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(ScreenKitDictionaryTest, TextEndsAtTheFirstZeroByte) {
    const std::string path = Write(
        "zero.txt", LongLine(kA, "A") + "\r\n" + std::string(1, '\0') + "\r\n" + LongLine(kB, "B"));
    EXPECT_EQ(kit_.SetDictionary(0, path), 1);
    ASSERT_EQ(kit_.slots[0].entries->size(), 1u);
    EXPECT_EQ(kit_.slots[0].entries->front().text, "A");
}

// Lines a call wrote to standard error.
std::vector<std::string> StderrLines(const std::string& captured) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = captured.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(captured.substr(start, end - start));
    }
    return lines;
}

TEST_F(ScreenKitDictionaryTest, NoGlyphIsOneLineOnStderrAndNoBox) {
    const std::string enciphered =
        Write("pzzk.enc", EncipherDictionary(LongLine(kA, "A"), "abcdef123456"));
    const std::string cases[] = {
        enciphered,                                                   // no password
        Write("malformed.txt", "not$a$dictionary\r\nat$all\r\n"),     // every line malformed
        Write("zero.txt", std::string(1, '\0') + LongLine(kA, "A")),  // a leading zero byte
        "missing\\pzzk.txt",                                          // no such file
    };
    for (const std::string& path : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(kit_.SetDictionary(0, path), 1) << path;
        const std::vector<std::string> lines =
            StderrLines(::testing::internal::GetCapturedStderr());
        EXPECT_TRUE(kit_.slots[0].entries->empty()) << path;
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_NE(lines[0].find("gives no glyph"), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(messages_.boxes.empty());
    // A wrong password counts as none; quiet, nothing is said at all.
    kit_.quiet = true;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(kit_.SetDictionary(1, enciphered, "wrongwrong12"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ScreenKitDictionaryTest, FilesTooLargeOrNotRegularAreNeverRead) {
    const std::string good = Write("good.txt", LongLine(kA, "A"));
    ASSERT_EQ(kit_.SetDictionary(0, good), 1);
    // A sparse file just past the limit is skipped, with a line, and the
    // slot keeps what it had.
    const std::string large = Write("large.txt", LongLine(kA, "B") + "\r\n");
    std::filesystem::resize_file(dir_ / "large.txt", kMaxDictionaryFileBytes + 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(kit_.SetDictionary(0, large), 0);
    const std::vector<std::string> lines = StderrLines(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("larger than 64 MiB"), std::string::npos) << lines[0];
    ASSERT_EQ(kit_.slots[0].entries->size(), 1u);
    EXPECT_EQ(kit_.slots[0].entries->front().text, "A");
    EXPECT_TRUE(messages_.boxes.empty());

    const std::filesystem::path fifo = dir_ / "pipe.txt";
    if (!kelvane::testing::MakeFifo(fifo)) GTEST_SKIP() << "no FIFOs on this system";
    std::filesystem::create_symlink(kelvane::testing::EndlessDevice(), dir_ / "zero.txt");
    for (const char* name : {"pipe.txt", "zero.txt"}) {
        // Returns at once, as for a file that is not there.
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(kit_.SetDictionary(1, text::Gbk((dir_ / name).string())), 1) << name;
        EXPECT_EQ(StderrLines(::testing::internal::GetCapturedStderr()).size(), 1u) << name;
        EXPECT_TRUE(kit_.slots[1].entries->empty()) << name;
    }
}

TEST_F(ScreenKitDictionaryTest, TooManyGlyphSizesAreSaidOnce) {
    std::string text;
    for (int i = 0; i < kMaxGlyphSizes + 10; ++i)
        text += LongLine(kA, "s", 0, 3 + i % 100, 3 + i / 100) + "\r\n";
    const std::string path = Write("sizes.txt", text);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(kit_.SetDictionary(0, path), 1);
    const std::vector<std::string> lines = StderrLines(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("more than 256 sizes; 10 lines"), std::string::npos) << lines[0];
    EXPECT_EQ(kit_.slots[0].entries->size(), static_cast<std::size_t>(kMaxGlyphSizes));
    EXPECT_TRUE(messages_.boxes.empty());
}

}  // namespace
}  // namespace kelvane::engine
