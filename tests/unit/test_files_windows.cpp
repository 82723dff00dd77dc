// windows.h first: the other headers of the Win32 API build on it.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <fstream>
#include <stdexcept>

#include "platform/files.h"
#include "unit/test_files.h"

namespace kelvane::testing {

namespace {

[[noreturn]] void Fail(const char* what, DWORD code) {
    throw std::runtime_error(std::string(what) + " failed: " + std::to_string(code));
}

}  // namespace

void SetFileMode(const std::filesystem::path& file, unsigned mode) {
    // The access list first: a read-only file still takes a new list.
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        Fail("OpenProcessToken", ::GetLastError());
    }
    BYTE userBuffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    const BOOL gotUser =
        ::GetTokenInformation(token, TokenUser, userBuffer, sizeof userBuffer, &size);
    ::CloseHandle(token);
    if (!gotUser) Fail("GetTokenInformation", ::GetLastError());
    PSID owner = reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid;

    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD everyoneSize = sizeof everyone;
    if (!::CreateWellKnownSid(WinWorldSid, nullptr, everyone, &everyoneSize)) {
        Fail("CreateWellKnownSid", ::GetLastError());
    }
    EXPLICIT_ACCESSW entries[2]{};
    entries[0].grfAccessPermissions = GENERIC_ALL;
    entries[0].grfAccessMode = SET_ACCESS;
    entries[0].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entries[0].Trustee.TrusteeType = TRUSTEE_IS_USER;
    entries[0].Trustee.ptstrName = static_cast<LPWSTR>(owner);
    entries[1].grfAccessPermissions =
        ((mode & 044) != 0 ? GENERIC_READ : 0) | ((mode & 022) != 0 ? GENERIC_WRITE : 0);
    entries[1].grfAccessMode = SET_ACCESS;
    entries[1].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entries[1].Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entries[1].Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone);
    const ULONG count = (mode & 066) != 0 ? 2 : 1;
    PACL acl = nullptr;
    DWORD result = ::SetEntriesInAclW(count, entries, nullptr, &acl);
    if (result != ERROR_SUCCESS) Fail("SetEntriesInAcl", result);
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) Fail("GetFileAttributes", ::GetLastError());
    ::SetFileAttributesW(file.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    result =
        ::SetNamedSecurityInfoW(const_cast<LPWSTR>(file.c_str()), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, acl, nullptr);
    ::LocalFree(acl);
    if (result != ERROR_SUCCESS) Fail("SetNamedSecurityInfo", result);
    if ((mode & 0200) == 0 &&
        !::SetFileAttributesW(file.c_str(), attributes | FILE_ATTRIBUTE_READONLY)) {
        Fail("SetFileAttributes", ::GetLastError());
    }
}

bool CanMakeOwnerOnlyFiles() {
    static const bool can = [] {
        const std::filesystem::path folder = MakeTempFolder("kelvane-probe-");
        const std::filesystem::path file = folder / "probe";
        std::ofstream(file) << "probe";
        SetFileMode(file, 0600);
        const bool ownerOnly = !platform::ReadableByOthers(file);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return ownerOnly;
    }();
    return can;
}

// Setting another account as the owner takes a privilege the tests do not
// hold.
bool GiveToAnotherUser(const std::filesystem::path&) {
    return false;
}

std::string PermissionText(const std::filesystem::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return "missing";
    std::string text = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? "read-only " : "writable ";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return text + "(no access list)";
    }
    LPSTR sddl = nullptr;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &sddl, nullptr)) {
        text += sddl;
        ::LocalFree(sddl);
    }
    ::LocalFree(descriptor);
    return text;
}

}  // namespace kelvane::testing
