#include <gtest/gtest.h>

#include "engine/screen_kit.h"
#include "platform/fake/fake_platform.h"
#include "text/gbk.h"

namespace {

using kelvane::engine::ScreenKit;
using kelvane::platform::kDesktopWindow;
using kelvane::platform::kNoWindow;
using kelvane::platform::fake::FakePlatform;
using kelvane::platform::fake::FakeScreen;
using kelvane::platform::fake::FakeWindow;

constexpr kelvane::platform::WindowHandle kOverlay = 4242;

class ScreenKitBind : public ::testing::Test {
  protected:
    FakePlatform platform;
    ScreenKit kit{platform.services()};

    void SetUp() override {
        FakeWindow overlay{{0, 0}, {1920, 1080}};
        overlay.processId = 321;
        overlay.threadId = 9;
        platform.screen.AddWindow(kOverlay, overlay);
    }
};

TEST_F(ScreenKitBind, BindsAnAnsweringWindowAndKeepsItsModes) {
    EXPECT_TRUE(kit.Bind(kOverlay, 0, 0, 0, 0, 1));
    EXPECT_EQ(kit.boundWindow, kOverlay);
    EXPECT_EQ(kit.boundProcessId, 321);
    EXPECT_EQ(kit.boundThreadId, 9);
    EXPECT_EQ(kit.bindMode, 1);
    EXPECT_TRUE(kit.inputEnabled);
    EXPECT_EQ(platform.screen.PingTimeouts(), std::vector<int>{10000});
    EXPECT_TRUE(platform.messages.Shown().empty());
}

TEST_F(ScreenKitBind, MinusOneBindsTheDesktop) {
    EXPECT_TRUE(kit.Bind(kDesktopWindow, 0, 0, 0));
    EXPECT_EQ(kit.boundWindow, FakeScreen::kRoot);
    EXPECT_EQ(kit.boundProcessId, -1);
}

TEST_F(ScreenKitBind, EachFailureShowsOneMessageEndingInTheHandleAndDisablesInput) {
    FakeWindow noThread{{0, 0}, {100, 100}};
    noThread.threadId = 0;
    platform.screen.AddWindow(77, noThread);
    FakeWindow hung{{0, 0}, {100, 100}};
    hung.answersPing = false;
    platform.screen.AddWindow(88, hung);

    for (kelvane::platform::WindowHandle window : {999, 77, 88}) {
        ASSERT_TRUE(kit.Bind(kOverlay, 0, 0, 0));
        const std::size_t before = platform.messages.Shown().size();
        EXPECT_FALSE(kit.Bind(window, 0, 0, 0)) << window;
        EXPECT_EQ(kit.boundWindow, kNoWindow);
        EXPECT_EQ(kit.boundProcessId, -2);
        EXPECT_FALSE(kit.inputEnabled);
        const auto shown = platform.messages.Shown();
        ASSERT_EQ(shown.size(), before + 1) << window;
        const std::string handle = std::to_string(window);
        const std::string& text = shown.back().text;
        ASSERT_GT(text.size(), handle.size());
        EXPECT_EQ(text.substr(text.size() - handle.size()), handle);
        EXPECT_FALSE(kelvane::text::Utf8(text).empty()) << "text is GBK";
        EXPECT_EQ(shown.back().caption, KELVANE_TEST_PROGRAM_NAME);
    }

    kit.MoveTo(10, 10);
    kit.LeftDoubleClick();
    kit.KeyPress(68);
    EXPECT_TRUE(platform.input.Sent().empty());
}

TEST_F(ScreenKitBind, QuietFailureShowsNothing) {
    kit.quiet = true;
    EXPECT_FALSE(kit.Bind(999, 0, 0, 0));
    EXPECT_TRUE(platform.messages.Shown().empty());
    EXPECT_FALSE(kit.inputEnabled);
}

TEST_F(ScreenKitBind, BindingAgainAfterAFailureEnablesInput) {
    kit.quiet = true;
    EXPECT_FALSE(kit.Bind(999, 0, 0, 0));
    EXPECT_TRUE(kit.Bind(kOverlay, 0, 0, 0));
    kit.KeyPress(68);
    EXPECT_EQ(platform.input.Sent().size(), 2u);
}

TEST_F(ScreenKitBind, UnbindDropsThePictureAndTheModes) {
    ASSERT_TRUE(kit.Bind(kOverlay, 0, 0, 0, 3, 1));
    kit.picture.Hold(std::vector<std::uint8_t>(12), 2, 2);
    kit.Unbind();
    EXPECT_TRUE(kit.picture.Empty());
    EXPECT_EQ(kit.publicFlags, 0);
    EXPECT_EQ(kit.boundWindow, kNoWindow);
    EXPECT_FALSE(kit.inputEnabled);
}

TEST(ScreenKitWithoutScreen, UnbindLeavesInputAsItIs) {
    FakePlatform platform;
    auto services = platform.services();
    services.screen = nullptr;
    ScreenKit kit{services};
    kit.quiet = true;
    kit.Unbind();
    EXPECT_TRUE(kit.inputEnabled);
    EXPECT_FALSE(kit.Bind(kOverlay, 0, 0, 0));
}

}  // namespace
