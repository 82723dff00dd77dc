#include "platform/program.h"

// windows.h first: the other headers of the Win32 API build on it.
#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <memory>

namespace kelvane::platform {

namespace {

std::string Utf8(const wchar_t* wide, int length) {
    if (length <= 0) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring Wide(const char* utf8) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
    wide.resize(static_cast<std::size_t>(size) - 1);
    return wide;
}

}  // namespace

std::filesystem::path ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    struct Freer {
        void operator()(LPWSTR* list) const { ::LocalFree(list); }
    };
    const std::unique_ptr<LPWSTR, Freer> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide || count != argc) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Utf8(wide.get()[i], static_cast<int>(::wcslen(wide.get()[i]))));
    }
    return arguments;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const std::wstring wideName = Wide(name);
    const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    return Utf8(value.data(), static_cast<int>(length));
}

}  // namespace kelvane::platform
