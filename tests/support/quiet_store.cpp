#include "support/quiet_store.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/loopback_listener.h"

namespace kelvane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A packet header that promises a long greeting, then its first bytes.
std::string Greeting() {
    std::string bytes("\xE8\x03\x00\x00\x0A", 5);  // 1000 bytes, packet 0, protocol 10
    bytes += "5.5.5-10.11.0-MariaDB";
    bytes += std::string(1000, '\x01');
    return bytes;
}

struct Client {
    int fd;
    Clock::time_point since;
    std::size_t sent = 0;
    Clock::time_point nextByte;
};

}  // namespace

QuietStore::QuietStore(Manner manner, std::chrono::milliseconds dripInterval,
                       std::chrono::milliseconds giveUpAfter)
    : manner_(manner), dripInterval_(dripInterval), giveUpAfter_(giveUpAfter) {
    listener_ = kelvane::testing::ListenOnLoopback(16, port_);
    if (listener_ < 0) return;
    server_ = std::thread([this] { Serve(); });
}

QuietStore::~QuietStore() {
    stop_ = true;
    if (server_.joinable()) server_.join();
    if (listener_ >= 0) ::close(listener_);
}

void QuietStore::Serve() {
    const std::string greeting = Greeting();
    std::vector<Client> clients;
    while (!stop_) {
        pollfd watched{listener_, POLLIN, 0};
        if (::poll(&watched, 1, 20) > 0) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd >= 0) clients.push_back({fd, Clock::now(), 0, Clock::now()});
        }
        const auto now = Clock::now();
        for (Client& client : clients) {
            if (now - client.since > giveUpAfter_) {
                ::close(client.fd);
                client.fd = -1;
                continue;
            }
            if (manner_ == Manner::kDrip && now >= client.nextByte &&
                client.sent < greeting.size()) {
                ::send(client.fd, greeting.data() + client.sent, 1, MSG_NOSIGNAL);
                ++client.sent;
                client.nextByte = now + dripInterval_;
            }
        }
        std::erase_if(clients, [](const Client& client) { return client.fd < 0; });
    }
    for (const Client& client : clients) ::close(client.fd);
}

}  // namespace kelvane::testing
