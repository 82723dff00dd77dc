// The local date and the digest on Windows: localtime_s and the system's
// own MD5 (CNG).
#include <bcrypt.h>
#include <windows.h>

#include <ctime>

#include "store/machine_identity.h"

namespace kelvane::store {

std::string TodayDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return DateText(local);
}

std::string DigestText(std::string_view text) {
    unsigned char digest[16];
    const NTSTATUS status = BCryptHash(BCRYPT_MD5_ALG_HANDLE, nullptr, 0,
                                       reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())),
                                       static_cast<ULONG>(text.size()), digest, sizeof digest);
    if (!BCRYPT_SUCCESS(status)) return {};
    return HexText(digest, sizeof digest);
}

}  // namespace kelvane::store
