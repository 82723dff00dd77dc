// Every fake service in one object, handed out as platform::Services.
#pragma once

#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_keys.h"
#include "platform/fake/fake_messages.h"
#include "platform/fake/fake_screen.h"
#include "platform/services.h"

namespace kelvane::platform::fake {

struct FakePlatform {
    FakeScreen screen;
    FakeClock clock;
    FakeInput input{clock};
    FakeKeyState keys;
    RecordingMessages messages;

    Services services() { return {&screen, &messages, &clock, &input, &keys}; }
};

}  // namespace kelvane::platform::fake
