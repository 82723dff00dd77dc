#include "platform/adapters.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace kelvane::platform {

std::vector<AdapterInfo> ListAdapters() {
    std::vector<AdapterInfo> adapters;
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) return adapters;
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> list(raw, &::freeifaddrs);
    // The link-layer entries come first, ordered by interface index.
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        AdapterInfo adapter;
        adapter.name = entry->ifa_name;
        const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
        adapter.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
        adapter.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

}  // namespace kelvane::platform
