// UTF-8 <-> GBK through the system's code page 936, never the ANSI code page
// of the process. A byte sequence the source cannot hold, or a character the
// target has no form for (no best-fit stand-in, no default character), makes
// the conversion fail as the iconv form does. Code page 936 is iconv's GBK
// table plus the user-defined areas, which it maps to private-use characters;
// those are refused, so that both forms accept exactly the same texts.
#include <windows.h>

#include <string>

#include "text/gbk.h"

namespace kelvane::text {

namespace {

constexpr UINT kGbkCodePage = 936;

bool ToWide(UINT codePage, std::string_view in, std::wstring& wide) {
    const int inLength = static_cast<int>(in.size());
    const int length =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), inLength, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), inLength, wide.data(),
                                 length) == length;
}

bool FromWide(UINT codePage, const std::wstring& wide, std::string& out) {
    const int wideLength = static_cast<int>(wide.size());
    // UTF-8 takes no default character; code page 936 reports its use.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int length = ::WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0,
                                             nullptr, usedDefaultOut);
    if (length <= 0 || usedDefault) return false;
    std::string result(static_cast<std::size_t>(length), '\0');
    if (::WideCharToMultiByte(codePage, flags, wide.data(), wideLength, result.data(), length,
                              nullptr, usedDefaultOut) != length ||
        usedDefault) {
        return false;
    }
    out = std::move(result);
    return true;
}

bool HasPrivateUse(const std::wstring& wide) {
    for (const wchar_t c : wide) {
        if (c >= 0xE000 && c <= 0xF8FF) return true;
    }
    return false;
}

bool Convert(UINT from, UINT to, std::string_view in, std::string& out) {
    out.clear();
    if (in.empty()) return true;
    std::wstring wide;
    return ToWide(from, in, wide) && !HasPrivateUse(wide) && FromWide(to, wide, out);
}

}  // namespace

bool Utf8ToGbk(std::string_view utf8, std::string& out) {
    return Convert(CP_UTF8, kGbkCodePage, utf8, out);
}
bool GbkToUtf8(std::string_view gbk, std::string& out) {
    return Convert(kGbkCodePage, CP_UTF8, gbk, out);
}

}  // namespace kelvane::text
