#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/win32_messages.h"

namespace kelvane::testing {
namespace {

using platform::win32::WideFromGbk;

// The texts of a box's controls of one window class.
std::vector<std::wstring> ChildTexts(HWND box, const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        std::vector<std::wstring> texts;
    } search{className, {}};
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            auto* found = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (lstrcmpiW(name, found->className) == 0) {
                wchar_t text[512] = {};
                GetWindowTextW(child, text, 512);
                found->texts.emplace_back(text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.texts;
}

TEST(Win32Messages, GbkBecomesUtf16ThroughCodePage936) {
    // The prefix's ANSI code page is 1252, which would turn each byte into a
    // Latin letter; a trail byte that is a backslash stays inside its
    // character.
    struct Case {
        std::string gbk;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xD0\xC5\xCF\xA2\xA3\xBA", L"信息："},
        {"\xD5\x5C|\xB1\xED", L"誠|表"},
    };
    for (const Case& c : cases) EXPECT_EQ(WideFromGbk(c.gbk), c.wide);
}

TEST(Win32Messages, TheBoxShowsGbkTextAndHoldsTheThreadsWindowsUntilClosed) {
    const std::string caption = "\xD0\xC5\xCF\xA2\xA3\xBA";  // 信息：
    // 无法连接服务器，请检查网络后重新打开助手！誠
    const std::string text =
        "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xAC\xC7\xEB\xBC\xEC\xB2\xE9"
        "\xCD\xF8\xC2\xE7\xBA\xF3\xD6\xD8\xD0\xC2\xB4\xF2\xBF\xAA\xD6\xFA\xCA\xD6\xA3\xA1\xD5\x5C";
    const std::wstring wideCaption = L"信息：";
    const std::wstring wideText = L"无法连接服务器，请检查网络后重新打开助手！誠";

    // The box's thread has a window of its own, which a task-modal box
    // disables while it is open.
    std::atomic<HWND> owned{nullptr};
    std::atomic<bool> returned{false};
    std::atomic<bool> enabledAfter{false};
    std::thread shower([&] {
        HWND window = CreateWindowExW(0, L"STATIC", L"owned", WS_POPUP | WS_VISIBLE, 10, 10, 60, 40,
                                      nullptr, nullptr, nullptr, nullptr);
        owned = window;
        platform::win32::Win32Messages().ShowInformation(caption, text);
        returned = true;
        enabledAfter = IsWindowEnabled(window) != FALSE;
        DestroyWindow(window);
    });

    HWND box = nullptr;
    for (int i = 0; i < 200 && box == nullptr; ++i) {
        box = FindWindowW(L"#32770", wideCaption.c_str());
        if (box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_NE(box, nullptr) << "no box with the caption appeared";
    EXPECT_FALSE(returned.load());
    const auto statics = ChildTexts(box, L"Static");
    EXPECT_NE(std::find(statics.begin(), statics.end(), wideText), statics.end());
    const auto buttons = ChildTexts(box, L"Button");
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(IsWindowEnabled(owned.load()), FALSE);

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    shower.join();
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(enabledAfter.load());
}

}  // namespace
}  // namespace kelvane::testing
