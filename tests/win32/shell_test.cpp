#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/win32/win32_overlay_shell.h"

namespace kelvane::testing {
namespace {

using platform::win32::IsWebLink;
using platform::win32::Win32OverlayShell;

TEST(Win32Shell, OnlyWebLinksWithAHostAreHandedOn) {
    struct Case {
        const char* link;
        bool web;
    } cases[] = {
        {"http://example.com/download", true},
        {"HTTPS://example.com", true},
        {"https://example.com:8443/a?b=c#d", true},
        {"http://\xCF\xC2\xD4\xD8.example/", true},  // GBK in the host
        {"", false},
        {"http://", false},
        {"https:///path", false},
        {"http://?q", false},
        {"ftp://example.com/", false},
        {"file:///C:/windows/notepad.exe", false},
        {"C:\\windows\\notepad.exe", false},
        {"notepad.exe http://example.com", false},
        {"javascript:alert(1)", false},
        {" http://example.com", false},
        {"http://example.com/a b", false},
        {"http://example.com/\t", false},
        {"http://example.com/\x7F", false},
        {"http:example.com", false},
    };
    Win32OverlayShell shell;
    for (const Case& c : cases) {
        EXPECT_EQ(IsWebLink(c.link), c.web) << c.link;
        // Refused links never reach the desktop.
        if (!c.web) {
            EXPECT_FALSE(shell.OpenWebLink(c.link)) << c.link;
        }
    }
}

// Makes the prefix's http handler a command that writes the link it is
// given to a file, for as long as it lives; the handler it had (Wine's
// browser launcher) is put back after. Wine's class root does not take a
// user's own handler over the machine's, so it is the machine's that is
// replaced.
class HttpHandler {
  public:
    explicit HttpHandler(const std::filesystem::path& record) {
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) !=
            ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        wchar_t previous[1024] = {};
        DWORD bytes = sizeof(previous) - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(key_, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(previous),
                             &bytes) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ)) {
            RegCloseKey(key_);
            key_ = nullptr;
            return;
        }
        previous_.assign(previous);
        previousType_ = type;
        const std::wstring command =
            L"C:\\windows\\system32\\cmd.exe /c echo %1>\"" + record.wstring() + L"\"";
        replaced_ = Set(command, REG_SZ);
    }
    ~HttpHandler() {
        if (replaced_) Set(previous_, previousType_);
        if (key_ != nullptr) RegCloseKey(key_);
    }
    bool replaced() const { return replaced_; }

  private:
    static constexpr const wchar_t* kKey = L"Software\\Classes\\http\\shell\\open\\command";

    bool Set(const std::wstring& value, DWORD type) {
        return RegSetValueExW(key_, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS;
    }

    HKEY key_ = nullptr;
    std::wstring previous_;
    DWORD previousType_ = REG_SZ;
    bool replaced_ = false;
};

TEST(Win32Shell, AWebLinkReachesTheDesktopsHandlerWhole) {
    const std::filesystem::path record =
        std::filesystem::temp_directory_path() /
        ("kelvane-link-" + std::to_string(GetCurrentProcessId()) + ".txt");
    std::filesystem::remove(record);
    HttpHandler handler(record);
    ASSERT_TRUE(handler.replaced());

    Win32OverlayShell shell;
    ASSERT_TRUE(shell.OpenWebLink("http://example.com/kelvane/download?edition=3.3"));
    std::string written;
    for (int i = 0; i < 200 && written.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream file(record);
        std::getline(file, written);
    }
    std::filesystem::remove(record);
    while (!written.empty() && (written.back() == '\r' || written.back() == ' '))
        written.pop_back();
    EXPECT_EQ(written, "http://example.com/kelvane/download?edition=3.3");
}

// A RIFF/WAVE file of `milliseconds` of 16-bit mono silence at 8000 Hz.
std::vector<std::uint8_t> SilentWave(int milliseconds) {
    const std::uint32_t samples = 8 * static_cast<std::uint32_t>(milliseconds);
    const std::uint32_t dataBytes = samples * 2;
    std::vector<std::uint8_t> bytes(44 + dataBytes, 0);
    std::size_t at = 0;
    auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i) bytes[at++] = static_cast<std::uint8_t>(four[i]);
    };
    auto number = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at++] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    text("RIFF");
    number(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2);      // PCM
    number(1, 2);      // mono
    number(8000, 4);   // samples per second
    number(16000, 4);  // bytes per second
    number(2, 2);      // block
    number(16, 2);     // bits
    text("data");
    number(dataBytes, 4);
    return bytes;
}

TEST(Win32Shell, SoundsStartFromMemoryAndOtherBytesAreRefused) {
    Win32OverlayShell shell;
    // The second clip stops the first, whose bytes then go; the shell's end
    // stops the second while it plays.
    EXPECT_TRUE(shell.PlayWave(SilentWave(2000)));
    EXPECT_TRUE(shell.PlayWave(SilentWave(2000)));
    shell.StopWave();
    EXPECT_TRUE(shell.PlayWave(SilentWave(2000)));

    std::vector<std::uint8_t> notWave = SilentWave(10);
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    EXPECT_FALSE(shell.PlayWave(notWave));
    EXPECT_FALSE(shell.PlayWave({}));
    EXPECT_FALSE(shell.PlayWave({'R', 'I', 'F', 'F'}));
}

}  // namespace
}  // namespace kelvane::testing
