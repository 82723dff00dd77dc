#include "platform/files.h"

// windows.h first: the other headers of the Win32 API build on it.
#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace kelvane::platform {

namespace {

bool Failed(std::error_code& error, DWORD code = ::GetLastError()) {
    error.assign(static_cast<int>(code), std::system_category());
    return false;
}

struct LocalFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
using SecurityDescriptor = std::unique_ptr<void, LocalFreer>;

// The access list of a file and whether it is protected from inheritance.
struct AccessList {
    SecurityDescriptor descriptor;
    PACL dacl = nullptr;
    bool isProtected = false;
};

bool ReadAccessList(const std::wstring& file, AccessList& list) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &list.dacl, nullptr, &raw) != ERROR_SUCCESS) {
        return false;
    }
    list.descriptor.reset(raw);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (::GetSecurityDescriptorControl(raw, &control, &revision)) {
        list.isProtected = (control & SE_DACL_PROTECTED) != 0;
    }
    return true;
}

bool WriteAll(HANDLE handle, std::string_view data) {
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, data.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        data.remove_prefix(written);
    }
    return true;
}

// Opens `file` for `access` without changing it; false when the system
// refuses (missing, a folder, denied by attribute or access list).
bool CanOpen(const std::filesystem::path& file, DWORD access) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    const HANDLE handle =
        ::CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(handle);
    return true;
}

// A file beside `target` for the new content: the target's name with
// `suffix` in place of as many of its last characters (the suffix alone for
// a shorter name), so that a long name is no longer than the target's own
// and meets every limit that one meets (the system's 255 UTF-16 units, or
// the bytes of a Unix name under Wine); never cut between the two halves of
// a surrogate pair.
std::wstring TemporaryName(const std::filesystem::path& target, const std::wstring& suffix) {
    std::wstring name = target.filename().wstring();
    name.resize(name.size() > suffix.size() ? name.size() - suffix.size() : 0);
    if (!name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
    return (target.parent_path() / (name + suffix)).wstring();
}

}  // namespace

bool ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        std::error_code& error) {
    error.clear();
    std::filesystem::path targetPath = file;
    if (std::filesystem::is_symlink(file, error)) {
        targetPath = std::filesystem::canonical(file, error);
        if (error) return false;
    }
    const std::wstring target = targetPath.wstring();
    const DWORD oldAttributes = ::GetFileAttributesW(target.c_str());
    const bool exists = oldAttributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND) return Failed(error);
    if (exists && (oldAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Failed(error, ERROR_DIRECTORY);
    }
    // A read-only file stays as it is: the move below would replace it.
    if (exists && (oldAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return Failed(error, ERROR_ACCESS_DENIED);
    }

    std::random_device seed;
    std::wstring temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = TemporaryName(targetPath, L"." + std::to_wstring(seed()) + L".tmp");
        handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
            return Failed(error);
        }
    }
    if (handle == INVALID_HANDLE_VALUE) return Failed(error);

    bool ok = true;
    if (exists) {
        // The new file takes the old one's access list, as Linux keeps the mode.
        AccessList list;
        if (ReadAccessList(target, list)) {
            const SECURITY_INFORMATION what =
                DACL_SECURITY_INFORMATION |
                (list.isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                  : UNPROTECTED_DACL_SECURITY_INFORMATION);
            const DWORD result = ::SetSecurityInfo(handle, SE_FILE_OBJECT, what, nullptr, nullptr,
                                                   list.dacl, nullptr);
            if (result != ERROR_SUCCESS) ok = Failed(error, result);
        }
    }
    ok = ok && (WriteAll(handle, content) && ::FlushFileBuffers(handle) ? true : Failed(error));
    if (!::CloseHandle(handle) && ok) ok = Failed(error);
    if (ok && exists) {
        const DWORD kept =
            oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept != 0) ::SetFileAttributesW(temporary.c_str(), kept);
    }
    if (ok && !::MoveFileExW(temporary.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = Failed(error);
    }
    if (!ok) ::DeleteFileW(temporary.c_str());
    return ok;
}

FileRead ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                         std::string& content, std::error_code& error) {
    content.clear();
    error.clear();
    const auto missing = [](DWORD code) {
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    };
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        Failed(error, code);
        return missing(code) ? FileRead::kMissing : FileRead::kFailed;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileRead::kNotRegular;
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        Failed(error, code);
        return missing(code) ? FileRead::kMissing : FileRead::kFailed;
    }
    FileRead result = FileRead::kRead;
    LARGE_INTEGER size{};
    // Names such as CON or a pipe open devices, not files on a disk.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        result = FileRead::kNotRegular;
    } else if (!::GetFileSizeEx(handle, &size)) {
        Failed(error);
        result = FileRead::kFailed;
    } else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        result = FileRead::kTooLarge;
    }
    std::string bytes;
    if (result == FileRead::kRead) bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t used = 0;
    while (result == FileRead::kRead) {
        if (used == bytes.size()) {
            if (bytes.size() > maxBytes) {
                result = FileRead::kTooLarge;
                break;
            }
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - used, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handle, bytes.data() + used, chunk, &got, nullptr)) {
            Failed(error);
            result = FileRead::kFailed;
        } else if (got == 0) {
            break;
        } else {
            used += got;
        }
    }
    ::CloseHandle(handle);
    if (result != FileRead::kRead) return result;
    bytes.resize(used);
    content = std::move(bytes);
    return FileRead::kRead;
}

bool IsReadableFile(const std::filesystem::path& file) {
    return CanOpen(file, GENERIC_READ);
}

bool IsWritableFile(const std::filesystem::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    return CanOpen(file, GENERIC_READ | GENERIC_WRITE);
}

namespace {

// True when the file's access list lets everyone, all users, guests or
// anonymous callers do any of `rights`.
bool GrantsOthers(const std::filesystem::path& file, DWORD rights) {
    AccessList list;
    if (!ReadAccessList(file.wstring(), list)) return false;
    if (list.dacl == nullptr) return true;  // no list: everyone has every right

    const WELL_KNOWN_SID_TYPE others[] = {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid,
                                          WinBuiltinGuestsSid, WinAnonymousSid};
    for (DWORD i = 0; i < list.dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(list.dacl, i, &ace)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
            continue;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        if ((allowed->Mask & rights) == 0) continue;
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        for (const WELL_KNOWN_SID_TYPE type : others) {
            BYTE buffer[SECURITY_MAX_SID_SIZE];
            DWORD size = sizeof buffer;
            if (::CreateWellKnownSid(type, nullptr, buffer, &size) && ::EqualSid(sid, buffer)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool ReadableByOthers(const std::filesystem::path& file) {
    return GrantsOthers(file, FILE_READ_DATA | GENERIC_READ | GENERIC_ALL);
}

bool WritableByOthers(const std::filesystem::path& file) {
    return GrantsOthers(file, FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL |
                                  WRITE_DAC | WRITE_OWNER | DELETE);
}

bool OwnedByOthers(const std::filesystem::path& file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                nullptr, nullptr, nullptr, &raw) != ERROR_SUCCESS) {
        return false;
    }
    const SecurityDescriptor descriptor(raw);
    if (owner == nullptr) return false;

    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    BYTE userBuffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    const BOOL gotUser =
        ::GetTokenInformation(token, TokenUser, userBuffer, sizeof userBuffer, &size);
    ::CloseHandle(token);
    if (!gotUser) return false;
    if (::EqualSid(owner, reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid)) return false;

    for (const WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinBuiltinAdministratorsSid}) {
        BYTE buffer[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof buffer;
        if (::CreateWellKnownSid(type, nullptr, buffer, &sidSize) && ::EqualSid(owner, buffer)) {
            return false;
        }
    }
    return true;
}

std::string OwnerOnlyAdvice() {
    return "Properties, Security: remove every account but your own";
}

namespace {

// `wide` in the ANSI code page; empty when a character has no form there.
std::string InAnsiCodePage(const std::wstring& wide) {
    if (wide.empty()) return {};
    BOOL lossy = FALSE;
    const int size =
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                              static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) return {};
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                          narrow.data(), size, nullptr, &lossy);
    return lossy ? std::string() : narrow;
}

}  // namespace

std::string NarrowFileName(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (std::string narrow = InAnsiCodePage(wide); !narrow.empty()) return narrow;
    const DWORD size = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring shortName(size, L'\0');
    const DWORD length = ::GetShortPathNameW(wide.c_str(), shortName.data(), size);
    if (length == 0 || length >= size) return {};
    shortName.resize(length);
    return InAnsiCodePage(shortName);
}

std::filesystem::path FileLock::LockPath(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(file, ignored)) {
        const std::filesystem::path resolved = std::filesystem::canonical(file, ignored);
        if (!ignored) target = resolved;
    }
    target += L".lock";
    return target;
}

FileLock::~FileLock() {
    Unlock();
}

bool FileLock::Lock(const std::filesystem::path& file, std::error_code& error) {
    Unlock();
    error.clear();
    const std::wstring path = LockPath(file).wstring();
    // Others may open, read and even delete the lock file; only the byte
    // range lock excludes.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed(error);
    OVERLAPPED whole{};
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(handle);
        return Failed(error, code);
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

void FileLock::Unlock() {
    if (handle_ == -1) return;
    HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED whole{};
    ::UnlockFileEx(handle, 0, 1, 0, &whole);
    ::CloseHandle(handle);
    handle_ = -1;
}

}  // namespace kelvane::platform
