// A stand-in between the program and the local store, for measuring what a
// bad network does to the overlay. It listens on 127.0.0.1 and, by the mode
// written in a file (read again every 50 ms), passes each connection to the
// real store, or plays a bad one:
//
//   pass     every byte both ways, as if it were not there
//   silent   accepts connections and never says a word (a black-holed store)
//   drip     the store's answers one byte every --drip-ms (default 3000)
//
// When the mode changes, the connections open at that moment go on as they
// were for --linger-ms (default 6000, more than a client's deadline) and are
// then closed, so that a client held by a bad store is let go in the end,
// but not by a closed connection the moment the measurement ends.
//
//   kelvane_store_standin --store-port N --mode-file FILE [--drip-ms MS]
//                         [--linger-ms MS]
//
// Prints "port N" on standard output once it listens, then runs until
// killed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Mode { kPass, kSilent, kDrip };

struct Link {
    int client = -1;
    int store = -1;  // -1 while silent
    Mode mode = Mode::kPass;
    std::optional<Clock::time_point> closeAt;
    std::string toClient;  // held back in drip mode
    bool storeEnded = false;
    Clock::time_point nextDrip;
};

Mode ReadMode(const std::string& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    if (word == "silent") return Mode::kSilent;
    if (word == "drip") return Mode::kDrip;
    return Mode::kPass;
}

int ConnectToStore(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void Close(Link& link) {
    if (link.client >= 0) ::close(link.client);
    if (link.store >= 0) ::close(link.store);
    link.client = link.store = -1;
}

// Moves what `from` has to `to`; false when either side is done.
bool Forward(int from, int to) {
    char buffer[16384];
    const ssize_t n = ::recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    return ::send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
}

}  // namespace

int main(int argc, char** argv) {
    int storePort = 0;
    std::string modeFile;
    int dripMs = 3000;
    int lingerMs = 6000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--store-port") {
            storePort = std::atoi(argv[i + 1]);
        } else if (option == "--mode-file") {
            modeFile = argv[i + 1];
        } else if (option == "--drip-ms") {
            dripMs = std::atoi(argv[i + 1]);
        } else if (option == "--linger-ms") {
            lingerMs = std::atoi(argv[i + 1]);
        }
    }
    if (storePort <= 0 || modeFile.empty() || dripMs <= 0 || lingerMs < 0) {
        std::fprintf(stderr,
                     "usage: kelvane_store_standin --store-port N --mode-file FILE "
                     "[--drip-ms MS] [--linger-ms MS]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("kelvane_store_standin: listen");
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    Mode mode = ReadMode(modeFile);
    std::vector<Link> links;
    for (;;) {
        const Mode now = ReadMode(modeFile);
        if (now != mode) {
            for (Link& link : links) {
                if (!link.closeAt)
                    link.closeAt = Clock::now() + std::chrono::milliseconds(lingerMs);
            }
            mode = now;
        }

        std::vector<pollfd> watched{{listener, POLLIN, 0}};
        for (const Link& link : links) {
            if (link.mode == Mode::kSilent) continue;
            watched.push_back({link.client, POLLIN, 0});
            if (!link.storeEnded) watched.push_back({link.store, POLLIN, 0});
        }
        ::poll(watched.data(), watched.size(), 50);

        if (watched[0].revents & POLLIN) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client >= 0) {
                Link link;
                link.client = client;
                link.mode = mode;
                if (mode != Mode::kSilent) {
                    link.store = ConnectToStore(storePort);
                    if (link.store < 0) {
                        ::close(client);
                        link.client = -1;
                    }
                }
                if (link.client >= 0) links.push_back(std::move(link));
            }
        }

        const auto time = Clock::now();
        for (Link& link : links) {
            if (link.closeAt && time >= *link.closeAt) Close(link);
            if (link.mode == Mode::kSilent || link.client < 0) continue;
            bool open = Forward(link.client, link.store);
            if (open && link.mode == Mode::kPass) {
                open = Forward(link.store, link.client);
            } else if (open) {
                char buffer[16384];
                const ssize_t n =
                    link.storeEnded ? 0 : ::recv(link.store, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) link.toClient.append(buffer, static_cast<size_t>(n));
                if (n == 0) link.storeEnded = true;
                if (link.storeEnded && link.toClient.empty()) open = false;
                if (!link.toClient.empty() && time >= link.nextDrip) {
                    open = ::send(link.client, link.toClient.data(), 1, MSG_NOSIGNAL) == 1;
                    link.toClient.erase(0, 1);
                    link.nextDrip = time + std::chrono::milliseconds(dripMs);
                }
            }
            if (!open) Close(link);
        }
        std::erase_if(links, [](const Link& link) { return link.client < 0; });
    }
}
