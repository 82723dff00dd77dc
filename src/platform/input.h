// System input: the records the engine builds and the sink that delivers
// them as ordinary foreground input. The layout follows the system's input
// record: mouse coordinates are absolute 0..65535 over the primary screen.
#pragma once

#include <cstdint>

namespace kelvane::platform {

enum class InputKind : std::uint32_t { Mouse = 0, Keyboard = 1 };

// Mouse flags.
inline constexpr std::uint32_t kMouseMove = 0x0001;
inline constexpr std::uint32_t kMouseLeftDown = 0x0002;
inline constexpr std::uint32_t kMouseLeftUp = 0x0004;
inline constexpr std::uint32_t kMouseAbsolute = 0x8000;
// Key flags.
inline constexpr std::uint32_t kKeyExtended = 0x0001;
inline constexpr std::uint32_t kKeyUp = 0x0002;

struct MouseInput {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::uint32_t mouseData = 0;
    std::uint32_t flags = 0;
    std::uint32_t timeMs = 0;
    std::uintptr_t extraInfo = 0;
    friend bool operator==(const MouseInput&, const MouseInput&) = default;
};

struct KeyInput {
    std::uint16_t virtualKey = 0;
    std::uint16_t scanCode = 0;
    std::uint32_t flags = 0;
    std::uint32_t timeMs = 0;
    std::uintptr_t extraInfo = 0;
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

struct InputRecord {
    InputKind kind = InputKind::Mouse;
    MouseInput mouse;
    KeyInput key;
    friend bool operator==(const InputRecord&, const InputRecord&) = default;
};

class InputSink {
public:
    virtual ~InputSink() = default;
    // Delivers one record; a refused record is lost silently.
    virtual void Send(const InputRecord& record) = 0;
    // Milliseconds since system start.
    virtual std::uint32_t TickCountMs() = 0;
    // The system's scan code for a virtual key (0 when it has none).
    virtual int ScanCodeOf(int virtualKey) = 0;
};

}  // namespace kelvane::platform
