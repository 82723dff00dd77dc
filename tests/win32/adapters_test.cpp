// winsock2.h before windows.h, and both before iphlpapi.h, which needs them.
#include <winsock2.h>

#include <windows.h>

#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <vector>

#include "platform/adapters.h"

namespace kelvane::testing {
namespace {

// Adapters of IPv4, IPv6 or neither.
constexpr ULONG kEveryFamily = 0;

// The first adapter with a six-byte hardware address that is not loopback,
// as the system's other adapter list (GetAdaptersAddresses) has it.
std::string FirstAddressOfTheOtherList() {
    ULONG size = 0;
    GetAdaptersAddresses(kEveryFamily, 0, nullptr, nullptr, &size);
    std::vector<unsigned char> buffer(size + 1024);
    size = static_cast<ULONG>(buffer.size());
    auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(kEveryFamily, 0, nullptr, list, &size) != ERROR_SUCCESS) return {};
    for (const IP_ADAPTER_ADDRESSES* entry = list; entry != nullptr; entry = entry->Next) {
        if (entry->IfType == IF_TYPE_SOFTWARE_LOOPBACK || entry->PhysicalAddressLength != 6) {
            continue;
        }
        const BYTE* a = entry->PhysicalAddress;
        char text[18];
        std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3],
                      a[4], a[5]);
        return text;
    }
    return {};
}

TEST(Win32Adapters, TheFirstAdapterIsTheSystemsFirstHardwareAddress) {
    const std::string expected = FirstAddressOfTheOtherList();
    if (expected.empty()) GTEST_SKIP() << "this machine has no adapter with a hardware address";
    const std::string text = platform::FirstAdapterText();
    EXPECT_TRUE(std::regex_match(text, std::regex("([0-9A-F]{2}-){5}[0-9A-F]{2}"))) << text;
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace kelvane::testing
