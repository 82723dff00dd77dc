#include "platform/x11/x11_keymap.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kelvane::platform::x11 {
namespace {

struct KeyEntry {
    int virtualKey;
    unsigned long keysym;
    int scanCode;
};

constexpr KeyEntry kKeys[] = {
    {8, XK_BackSpace, 14},      {9, XK_Tab, 15},           {12, XK_KP_Begin, 76},
    {13, XK_Return, 28},        {16, XK_Shift_L, 42},      {17, XK_Control_L, 29},
    {18, XK_Alt_L, 56},         {19, XK_Pause, 69},        {20, XK_Caps_Lock, 58},
    {27, XK_Escape, 1},         {32, XK_space, 57},        {33, XK_Prior, 73},
    {34, XK_Next, 81},          {35, XK_End, 79},          {36, XK_Home, 71},
    {37, XK_Left, 75},          {38, XK_Up, 72},           {39, XK_Right, 77},
    {40, XK_Down, 80},          {44, XK_Print, 55},        {45, XK_Insert, 82},
    {46, XK_Delete, 83},        {91, XK_Super_L, 91},      {92, XK_Super_R, 92},
    {93, XK_Menu, 93},          {106, XK_KP_Multiply, 55}, {107, XK_KP_Add, 78},
    {108, XK_KP_Separator, 0},  {109, XK_KP_Subtract, 74}, {110, XK_KP_Decimal, 83},
    {111, XK_KP_Divide, 53},    {144, XK_Num_Lock, 69},    {145, XK_Scroll_Lock, 70},
    {160, XK_Shift_L, 42},      {161, XK_Shift_R, 54},     {162, XK_Control_L, 29},
    {163, XK_Control_R, 29},    {164, XK_Alt_L, 56},       {165, XK_Alt_R, 56},
    {186, XK_semicolon, 39},    {187, XK_equal, 13},       {188, XK_comma, 51},
    {189, XK_minus, 12},        {190, XK_period, 52},      {191, XK_slash, 53},
    {192, XK_grave, 41},        {219, XK_bracketleft, 26}, {220, XK_backslash, 43},
    {221, XK_bracketright, 27}, {222, XK_apostrophe, 40},
};

constexpr int kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kKeypadScanCodes[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
constexpr unsigned long kKeypadNavigation[] = {XK_KP_Prior, XK_KP_Next, XK_KP_End,   XK_KP_Home,
                                               XK_KP_Left,  XK_KP_Up,   XK_KP_Right, XK_KP_Down};

const KeyEntry* Find(int virtualKey) {
    for (const KeyEntry& entry : kKeys) {
        if (entry.virtualKey == virtualKey) return &entry;
    }
    return nullptr;
}

unsigned long BaseKeysym(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
    if (virtualKey >= 96 && virtualKey <= 105) return XK_KP_0 + (virtualKey - 96);
    if (virtualKey >= 112 && virtualKey <= 135) return XK_F1 + (virtualKey - 112);
    const KeyEntry* entry = Find(virtualKey);
    return entry != nullptr ? entry->keysym : 0;
}

}  // namespace

unsigned long KeysymOfKeyEvent(int virtualKey, int scanCode, bool extended) {
    switch (virtualKey) {
        case 16:
            return scanCode == 54 ? XK_Shift_R : XK_Shift_L;
        case 17:
            return extended ? XK_Control_R : XK_Control_L;
        case 18:
            return extended ? XK_Alt_R : XK_Alt_L;
        case 13:
            return extended ? XK_KP_Enter : XK_Return;
        case 45:
            return extended ? XK_Insert : XK_KP_Insert;
        case 46:
            return extended ? XK_Delete : XK_KP_Delete;
        default:
            break;
    }
    if (virtualKey >= 33 && virtualKey <= 40 && !extended)
        return kKeypadNavigation[virtualKey - 33];
    return BaseKeysym(virtualKey);
}

std::vector<unsigned long> KeysymsOfVirtualKey(int virtualKey) {
    switch (virtualKey) {
        case 16:
            return {XK_Shift_L, XK_Shift_R};
        case 17:
            return {XK_Control_L, XK_Control_R};
        case 18:
            return {XK_Alt_L, XK_Alt_R, XK_Meta_L};
        case 13:
            return {XK_Return, XK_KP_Enter};
        default:
            break;
    }
    const unsigned long keysym = BaseKeysym(virtualKey);
    if (keysym == 0) return {};
    return {keysym};
}

int ScanCodeOfVirtualKey(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return kLetterScanCodes[virtualKey - 'A'];
    if (virtualKey >= '1' && virtualKey <= '9') return 2 + (virtualKey - '1');
    if (virtualKey == '0') return 11;
    if (virtualKey >= 96 && virtualKey <= 105) return kKeypadScanCodes[virtualKey - 96];
    if (virtualKey >= 112 && virtualKey <= 121) return 59 + (virtualKey - 112);
    if (virtualKey == 122) return 87;
    if (virtualKey == 123) return 88;
    const KeyEntry* entry = Find(virtualKey);
    return entry != nullptr ? entry->scanCode : 0;
}

VirtualKeyCodes::VirtualKeyCodes(_XDisplay* display) {
    for (int key = 1; key < 256; ++key) {
        for (unsigned long keysym : KeysymsOfVirtualKey(key)) {
            const KeyCode keycode = XKeysymToKeycode(display, keysym);
            if (keycode != 0) keycodes_[key].push_back(keycode);
        }
        if (!keycodes_[key].empty() && key != 1 && key != 2 && key != 4)
            keyboardKeys_.set(static_cast<std::size_t>(key));
    }
}

KeySet VirtualKeyCodes::Down(const KeySet& wanted, const KeycodeMap& keymap,
                             unsigned int buttons) const {
    KeySet down;
    down[1] = wanted[1] && (buttons & Button1Mask) != 0;
    down[2] = wanted[2] && (buttons & Button3Mask) != 0;
    down[4] = wanted[4] && (buttons & Button2Mask) != 0;
    for (int key = 1; key < 256; ++key) {
        if (!wanted[key] || key == 1 || key == 2 || key == 4) continue;
        for (unsigned char keycode : keycodes_[key]) {
            if ((keymap[keycode / 8] >> (keycode % 8)) & 1) {
                down.set(static_cast<std::size_t>(key));
                break;
            }
        }
    }
    return down;
}

}  // namespace kelvane::platform::x11
