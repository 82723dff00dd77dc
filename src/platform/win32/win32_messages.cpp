#include "platform/win32/win32_messages.h"

#include <windows.h>

#include <climits>

namespace kelvane::platform::win32 {

namespace {
constexpr UINT kGbkCodePage = 936;
}

std::wstring WideFromGbk(std::string_view gbk) {
    if (gbk.empty() || gbk.size() > INT_MAX) return {};
    const int bytes = static_cast<int>(gbk.size());
    const int length = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), bytes, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), bytes, wide.data(), length);
    return wide;
}

void Win32Messages::ShowInformation(const std::string& caption, const std::string& text) {
    const std::wstring wideCaption = WideFromGbk(caption);
    const std::wstring wideText = WideFromGbk(text);
    MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(),
                MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
}

}  // namespace kelvane::platform::win32
