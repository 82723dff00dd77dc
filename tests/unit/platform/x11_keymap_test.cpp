#include <gtest/gtest.h>

#include "platform/x11/x11_keymap.h"

namespace {

using kelvane::platform::x11::KeysymOfKeyEvent;
using kelvane::platform::x11::KeysymsOfVirtualKey;
using kelvane::platform::x11::ScanCodeOfVirtualKey;

// Keysym values from X11/keysymdef.h.
constexpr unsigned long kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4,
                        kAltL = 0xffe9, kAltR = 0xffea, kReturn = 0xff0d, kKpEnter = 0xff8d,
                        kLeft = 0xff51, kKpLeft = 0xff96, kHome = 0xff50, kKpHome = 0xff95,
                        kDelete = 0xffff, kKpDelete = 0xff9f, kF5 = 0xffc2, kSuperL = 0xffeb,
                        kKpDivide = 0xffaf, kNumLock = 0xff7f;

// The records the engine builds for left/right modifiers, the navigation
// block and the numeric pad must reach distinct keys.
TEST(X11Keymap, KeyEventsTellSidesAndThePadApart) {
    struct Case {
        int virtualKey;
        int scanCode;
        bool extended;
        unsigned long keysym;
    } cases[] = {
        {16, 42, false, kShiftL},  {16, 54, false, kShiftR},   {17, 29, false, kControlL},
        {17, 29, true, kControlR}, {18, 56, false, kAltL},     {18, 56, true, kAltR},
        {13, 28, false, kReturn},  {13, 28, true, kKpEnter},   {37, 75, true, kLeft},
        {37, 75, false, kKpLeft},  {36, 71, true, kHome},      {36, 71, false, kKpHome},
        {46, 83, true, kDelete},   {46, 83, false, kKpDelete}, {116, 63, false, kF5},
        {91, 91, true, kSuperL},   {111, 53, true, kKpDivide}, {144, 69, true, kNumLock},
        {68, 32, false, 'd'},      {'0', 11, false, '0'},      {0, 0, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeysymOfKeyEvent(c.virtualKey, c.scanCode, c.extended), c.keysym)
            << c.virtualKey << " scan " << c.scanCode << " extended " << c.extended;
    }
}

TEST(X11Keymap, AModifierIsDownWhenEitherOfItsKeysIs) {
    EXPECT_EQ(KeysymsOfVirtualKey(16), (std::vector<unsigned long>{kShiftL, kShiftR}));
    EXPECT_EQ(KeysymsOfVirtualKey(17), (std::vector<unsigned long>{kControlL, kControlR}));
    EXPECT_EQ(KeysymsOfVirtualKey(161), std::vector<unsigned long>{kShiftR});
    EXPECT_EQ(KeysymsOfVirtualKey(116), std::vector<unsigned long>{kF5});
    EXPECT_TRUE(KeysymsOfVirtualKey(255).empty());
}

TEST(X11Keymap, ScanCodesAreThoseOfAUsKeyboard) {
    const std::pair<int, int> cases[] = {{'D', 32}, {'A', 30}, {'1', 2}, {'0', 11},
                                         {112, 59}, {123, 88}, {27, 1},  {255, 0}};
    for (const auto& [virtualKey, scanCode] : cases) {
        EXPECT_EQ(ScanCodeOfVirtualKey(virtualKey), scanCode) << virtualKey;
    }
}

}  // namespace
