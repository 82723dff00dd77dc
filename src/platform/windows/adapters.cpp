#include "platform/adapters.h"

// winsock2.h before windows.h, as iphlpapi.h needs it.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <vector>

namespace kelvane::platform {

std::vector<AdapterInfo> ListAdapters() {
    std::vector<AdapterInfo> adapters;
    ULONG size = 0;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the two calls: ask again while it does.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size > 0 ? size : sizeof(IP_ADAPTER_INFO));
        size = static_cast<ULONG>(buffer.size());
        result = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    }
    if (result != ERROR_SUCCESS) return adapters;
    // GetAdaptersInfo leaves out the loopback interface; the rest come in
    // the system's order.
    for (const IP_ADAPTER_INFO* entry = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
         entry != nullptr; entry = entry->Next) {
        AdapterInfo adapter;
        adapter.name = entry->AdapterName;
        const std::size_t length = std::min<std::size_t>(entry->AddressLength, sizeof entry->Address);
        adapter.hardwareAddress.assign(entry->Address, entry->Address + length);
        adapter.loopback = entry->Type == MIB_IF_TYPE_LOOPBACK;
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

}  // namespace kelvane::platform
