#include "platform/fake/fake_input.h"

namespace kelvane::platform::fake {
namespace {

// Scan codes of letters A..Z (virtual keys 65..90) on a US keyboard.
constexpr int kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

void FakeInput::Send(const InputRecord& record) {
    std::lock_guard lock(mutex_);
    sent_.push_back({record, clock_.NowMs()});
}

std::uint32_t FakeInput::TickCountMs() {
    return static_cast<std::uint32_t>(clock_.NowMs());
}

int FakeInput::ScanCodeOf(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return kLetterScanCodes[virtualKey - 'A'];
    if (virtualKey >= '1' && virtualKey <= '9') return 2 + (virtualKey - '1');
    if (virtualKey == '0') return 11;
    if (virtualKey >= 112 && virtualKey <= 121) return 59 + (virtualKey - 112);  // F1..F10
    switch (virtualKey) {
        case 8:
            return 14;  // backspace
        case 9:
            return 15;  // tab
        case 13:
            return 28;  // enter
        case 16:
            return 42;  // shift
        case 17:
            return 29;  // control
        case 18:
            return 56;  // alt
        case 27:
            return 1;  // escape
        case 32:
            return 57;  // space
        case 122:
            return 87;  // F11
        case 123:
            return 88;  // F12
        default:
            return 0;
    }
}

std::vector<SentInput> FakeInput::Sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void FakeInput::Clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
}

}  // namespace kelvane::platform::fake
