#include <gtest/gtest.h>

// winsock2.h before windows.h, as iphlpapi.h needs it.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <vector>

#include "platform/adapters.h"

using kelvane::platform::AdapterAddressText;
using kelvane::platform::AdapterInfo;
using kelvane::platform::ListAdapters;

namespace {

// The list agrees with the system's other adapter list, GetAdaptersAddresses,
// which also holds the loopback interface: the same adapters, by name, in the
// same order, with the same addresses.
TEST(ListAdapters, MatchesTheSystemsAdapterAddresses) {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer(size);
    auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    ULONG result = GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, first, &size);
    if (result == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size);
        first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
        result = GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, first, &size);
    }
    ASSERT_EQ(result, static_cast<ULONG>(ERROR_SUCCESS));
    std::vector<AdapterInfo> expected;
    for (const IP_ADAPTER_ADDRESSES* entry = first; entry != nullptr; entry = entry->Next) {
        if (entry->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        AdapterInfo adapter;
        adapter.name = entry->AdapterName;
        adapter.hardwareAddress.assign(entry->PhysicalAddress,
                                       entry->PhysicalAddress + entry->PhysicalAddressLength);
        expected.push_back(adapter);
    }

    const std::vector<AdapterInfo> adapters = ListAdapters();
    ASSERT_EQ(adapters.size(), expected.size());
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        EXPECT_EQ(adapters[i].name, expected[i].name) << i;
        EXPECT_EQ(AdapterAddressText(adapters[i].hardwareAddress),
                  AdapterAddressText(expected[i].hardwareAddress))
            << adapters[i].name;
        EXPECT_FALSE(adapters[i].loopback) << adapters[i].name;
    }
}

}  // namespace
