#include "platform/adapters.h"

#include <gtest/gtest.h>

using kelvane::platform::AdapterInfo;
using kelvane::platform::FirstAdapterText;
using kelvane::platform::ListAdapters;

namespace {

TEST(FirstAdapterText, TakesTheFirstNonLoopbackSixByteAddress) {
    const AdapterInfo loopback{"lo", {0, 0, 0, 0, 0, 0}, true};
    const AdapterInfo tunnel{"tun0", {}, false};
    const AdapterInfo infiniband{"ib0", std::vector<std::uint8_t>(20, 0xAB), false};
    const AdapterInfo first{"eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, false};
    const AdapterInfo second{"eth1", {0xFA, 0xDD, 0x5E, 0x67, 0x7A, 0x09}, false};

    EXPECT_EQ(FirstAdapterText({loopback, tunnel, infiniband, first, second}), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(FirstAdapterText({second, first}), "FA-DD-5E-67-7A-09");
    EXPECT_EQ(FirstAdapterText({loopback, tunnel}), "");
    EXPECT_EQ(FirstAdapterText(std::vector<AdapterInfo>{}), "");
}

}  // namespace
