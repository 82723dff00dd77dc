#include <algorithm>
#include <cstdint>
#include <random>

#include "engine/screen_kit.h"

namespace kelvane::engine {
namespace {

using platform::InputKind;
using platform::InputRecord;

struct FixedKey {
    int code;
    int virtualKey;
    int scanCode;
};

// Keys whose virtual key and scan code are fixed rather than asked of the
// system: the left/right modifier forms, the navigation block (extended) and
// the numeric-pad forms of the navigation keys.
constexpr FixedKey kFixedKeys[] = {
    {160, 16, 42},   {161, 16, 54}, {162, 17, 29}, {163, 17, 157},  {164, 18, 56}, {165, 18, 184},
    {144, 144, 197}, {36, 36, 199}, {38, 38, 200}, {33, 33, 201},   {37, 37, 203}, {39, 39, 205},
    {35, 35, 207},   {40, 40, 208}, {34, 34, 209}, {45, 45, 210},   {46, 46, 211}, {91, 91, 219},
    {92, 92, 220},   {93, 93, 221}, {94, 94, 222}, {111, 111, 181}, {14, 13, 156}, {58, 45, 82},
    {59, 46, 83},    {60, 33, 73},  {61, 35, 79},  {62, 36, 71},    {137, 37, 75}, {138, 39, 77},
    {139, 40, 80},
};

// ceil(value * 65535 / (extent - 1)), exact in integers.
std::int32_t ScaleToAbsolute(int value, int extent) {
    if (extent <= 1) return 0;
    const std::int64_t numerator = static_cast<std::int64_t>(value) * 65535;
    const std::int64_t denominator = extent - 1;
    std::int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator > 0) ++quotient;
    return static_cast<std::int32_t>(quotient);
}

int Jitter(int jitterMs) {
    if (jitterMs <= 0) return 0;
    thread_local std::minstd_rand generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, jitterMs)(generator);
}

// Each engine pause: base plus a fresh 0..jitterMs, slept on the services'
// clock so that tests run in virtual time.
void Pause(const platform::Services& services, int baseMs, int jitterMs) {
    platform::Clock& clock = services.clock != nullptr ? *services.clock : platform::SystemClock();
    clock.SleepMs(std::max(baseMs, 0) + Jitter(jitterMs));
}

}  // namespace

void ScreenKit::MoveTo(int x, int y) {
    if (!inputEnabled) return;
    lastX = x;
    lastY = y;
    if (services_.screen == nullptr || services_.input == nullptr) return;
    platform::Point point{x, y};
    if (boundWindow != platform::kNoWindow)
        point = services_.screen->ClientToScreen(boundWindow, point);
    const platform::Size screenSize = services_.screen->PrimaryScreenSize();
    InputRecord record;
    record.kind = InputKind::Mouse;
    record.mouse.dx = ScaleToAbsolute(point.x, screenSize.width);
    record.mouse.dy = ScaleToAbsolute(point.y, screenSize.height);
    record.mouse.flags = platform::kMouseMove | platform::kMouseAbsolute;
    record.mouse.timeMs = services_.input->TickCountMs();
    services_.input->Send(record);
}

void ScreenKit::LeftDown() {
    if (!inputEnabled) return;
    buttonState[1] = 128;
    if (services_.input == nullptr) return;
    InputRecord record;
    record.kind = InputKind::Mouse;
    record.mouse.dx = lastX;
    record.mouse.dy = lastY;
    record.mouse.flags = platform::kMouseLeftDown;
    record.mouse.timeMs = services_.input->TickCountMs();
    services_.input->Send(record);
}

void ScreenKit::LeftUp() {
    if (!inputEnabled) return;
    buttonState[1] = 0;
    if (services_.input == nullptr) return;
    InputRecord record;
    record.kind = InputKind::Mouse;
    record.mouse.dx = lastX;
    record.mouse.dy = lastY;
    record.mouse.flags = platform::kMouseLeftUp;
    record.mouse.timeMs = services_.input->TickCountMs();
    services_.input->Send(record);
}

void ScreenKit::LeftClick() {
    if (!inputEnabled) return;
    buttonState[1] = 0;
    LeftDown();
    Pause(services_, clickHoldMs, jitterMs);
    LeftUp();
}

void ScreenKit::LeftDoubleClick() {
    if (!inputEnabled) return;
    buttonState[1] = 0;
    for (int click = 0; click < 2; ++click) {
        LeftClick();
        Pause(services_, clickHoldMs, jitterMs);
    }
}

void ScreenKit::MoveAndClick(int x, int y, int pauseMs) {
    if (!inputEnabled) return;
    MoveTo(x, y);
    Pause(services_, pauseMs, jitterMs);
    LeftClick();
}

void ScreenKit::KeyPress(int virtualKey, int count) {
    if (!inputEnabled || virtualKey < 1 || virtualKey > 256) return;
    if (count <= 0) count = 1;
    if (services_.input == nullptr) return;

    int sentKey = virtualKey & 0xFF;
    int scanCode = -1;
    for (const FixedKey& fixed : kFixedKeys) {
        if (fixed.code == virtualKey) {
            sentKey = fixed.virtualKey;
            scanCode = fixed.scanCode;
            break;
        }
    }
    if (scanCode < 0) scanCode = services_.input->ScanCodeOf(sentKey);
    std::uint32_t extended = 0;
    if (scanCode >= 128) {
        scanCode &= 0x7F;
        extended = platform::kKeyExtended;
    }

    InputRecord record;
    record.kind = InputKind::Keyboard;
    record.key.virtualKey = static_cast<std::uint16_t>(sentKey);
    record.key.scanCode = static_cast<std::uint16_t>(scanCode);
    for (int press = 0; press < count; ++press) {
        record.key.flags = extended;
        services_.input->Send(record);
        Pause(services_, keyHoldMs, jitterMs);
        record.key.flags = extended | platform::kKeyUp;
        services_.input->Send(record);
    }
}

}  // namespace kelvane::engine
