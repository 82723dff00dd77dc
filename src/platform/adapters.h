// The machine's network adapters, as the system lists them. The usage
// registry identifies a machine by the hardware address of its first adapter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::platform {

struct AdapterInfo {
    std::string name;
    std::vector<std::uint8_t> hardwareAddress;
    bool loopback = false;
};

// Every interface in the system's own order: interface index on Linux, the
// order of GetAdaptersInfo on Windows (which lists no loopback interface).
std::vector<AdapterInfo> ListAdapters();

// "00-1A-2B-3C-4D-5E": each byte as two upper-case hex digits, joined by "-".
inline std::string AdapterAddressText(const std::vector<std::uint8_t>& address) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i > 0) text += '-';
        text += kDigits[address[i] >> 4];
        text += kDigits[address[i] & 0x0F];
    }
    return text;
}

// The address text of the first adapter that is not loopback and has a
// six-byte hardware address; empty text when there is none.
inline std::string FirstAdapterText(const std::vector<AdapterInfo>& adapters) {
    for (const AdapterInfo& adapter : adapters) {
        if (!adapter.loopback && adapter.hardwareAddress.size() == 6) {
            return AdapterAddressText(adapter.hardwareAddress);
        }
    }
    return {};
}

inline std::string FirstAdapterText() {
    return FirstAdapterText(ListAdapters());
}

}  // namespace kelvane::platform
