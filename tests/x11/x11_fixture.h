// The engine over the real X11 backend, with boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include "engine/screen_kit.h"
#include "platform/fake/fake_messages.h"
#include "platform/x11/x11_platform.h"
#include "x11/test_window.h"

namespace kelvane::testing {

class X11Engine : public ::testing::Test {
  protected:
    platform::x11::X11Platform platform{TestDisplay().c_str()};
    platform::fake::RecordingMessages messages;
    std::unique_ptr<engine::ScreenKit> kit;

    void SetUp() override {
        ASSERT_TRUE(platform.Connected()) << "no X server on '" << TestDisplay() << "'";
        platform::Services services = platform.services();
        services.messages = &messages;
        kit = std::make_unique<engine::ScreenKit>(services);
    }
};

}  // namespace kelvane::testing
