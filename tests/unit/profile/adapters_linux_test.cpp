#include <gtest/gtest.h>

#include <fstream>

#include "platform/adapters.h"

using kelvane::platform::AdapterInfo;
using kelvane::platform::FirstAdapterText;
using kelvane::platform::ListAdapters;

namespace {

// The real list agrees with what the kernel publishes for each interface.
TEST(ListAdapters, MatchesTheSystemsInterfaces) {
    const auto adapters = ListAdapters();
    ASSERT_FALSE(adapters.empty());
    for (const AdapterInfo& adapter : adapters) {
        std::ifstream in("/sys/class/net/" + adapter.name + "/address");
        std::string published;
        std::getline(in, published);
        std::string text = kelvane::platform::AdapterAddressText(adapter.hardwareAddress);
        for (char& c : text) c = c == '-' ? ':' : static_cast<char>(std::tolower(c));
        EXPECT_EQ(text, published) << adapter.name;
        EXPECT_EQ(adapter.loopback, adapter.name == "lo") << adapter.name;
    }
    const std::string first = FirstAdapterText();
    if (!first.empty()) {
        EXPECT_EQ(first.size(), 17u);
    }
}

}  // namespace
