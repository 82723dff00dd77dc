// How the connection to the store is protected: TLS as the settings ask,
// the server's certificate checked against the store's own CA, a server
// without TLS refused when TLS is required, and no sign-in that sends the
// password itself.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

#include "store/remote_store.h"
#include "store_fixture.h"

namespace kelvane::store::testing {
namespace {

// The cipher of the connection as the server sees it; empty without TLS.
std::string Cipher(RemoteStore& store) {
    std::string cipher = "(no answer)";
    if (store.Execute("show session status like 'Ssl_cipher'")) {
        store.StoreResult().ReadField("Value", cipher);
    }
    return cipher;
}

// A throwaway folder under /tmp, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        char pattern[] = "/tmp/kelvane-tls-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class StoreTlsTest : public StoreTest {};

TEST_F(StoreTlsTest, TheSettingsDecideHowTheConnectionIsProtected) {
    // As scripts/store.sh writes the client's settings.
    ASSERT_EQ(client_.tls, TlsMode::kRequired);
    ASSERT_FALSE(client_.tlsCa.empty());

    // A CA that did not sign the store's certificate.
    ScratchFolder folder;
    const std::filesystem::path otherCa = folder.path() / "other-ca.pem";
    ASSERT_EQ(std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                           "-nodes -days 1 -subj /CN=other -keyout " +
                           (folder.path() / "other-key.pem").string() + " -out " +
                           otherCa.string() + " 2>/dev/null")
                              .c_str()),
              0);

    struct Case {
        const char* name;
        TlsMode tls;
        std::string ca;
        bool connects;
        bool encrypted;
    } cases[] = {
        {"required, the store's CA", TlsMode::kRequired, client_.tlsCa, true, true},
        {"required, another CA", TlsMode::kRequired, otherCa.string(), false, false},
        {"required, a CA file that is missing", TlsMode::kRequired,
         (folder.path() / "none.pem").string(), false, false},
        {"preferred, another CA: not checked", TlsMode::kPreferred, otherCa.string(), true, true},
        {"off", TlsMode::kOff, "", true, false},
    };
    for (const Case& c : cases) {
        StoreSettings settings = client_;
        settings.tls = c.tls;
        settings.tlsCa = c.ca;
        RemoteStore store;
        ASSERT_EQ(store.Connect(settings), c.connects) << c.name << ": " << store.LastError();
        if (!c.connects) continue;
        EXPECT_EQ(Cipher(store).empty(), !c.encrypted) << c.name;
    }
}

// A server of its own without TLS: refused when TLS is required, and what
// preferred and off mean.
TEST(ServerWithoutTls, IsRefusedWhenTlsIsRequired) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string script = std::string(KELVANE_SOURCE_DIR) + "/scripts/store.sh";
    const std::string environment =
        "env -u KELVANE_STORE_PORT KELVANE_STORE_TLS=off KELVANE_STORE_DIR=" +
        folder.path().string();
    ASSERT_EQ(std::system((environment + " " + script + " up >/dev/null").c_str()), 0);
    const StoreSettings plain = LoadSettings(folder.path() / "client.ini", nullptr).store;
    const StoreSettings secured = LoadSettings(ServerFolder() / "client.ini", nullptr).store;

    StoreSettings required = plain;
    required.tls = TlsMode::kRequired;
    required.tlsCa = secured.tlsCa;
    StoreSettings preferred = plain;
    preferred.tls = TlsMode::kPreferred;
    {
        RemoteStore store;
        EXPECT_FALSE(store.Connect(required));
        EXPECT_FALSE(store.MissedDeadline());
        EXPECT_NE(store.LastError().find("SSL"), std::string::npos) << store.LastError();
        EXPECT_TRUE(store.Connect(preferred)) << store.LastError();
        EXPECT_EQ(Cipher(store), "");
        EXPECT_EQ(plain.tls, TlsMode::kOff);
        EXPECT_TRUE(store.Connect(plain)) << store.LastError();
    }
    std::system((environment + " " + script + " down >/dev/null").c_str());
}

// A server, or one posing as it, that asks for the password in clear: it
// greets with the native sign-in, then switches to the cleartext one. The
// client gives up without a byte of the password on the wire.
class CleartextAsker {
  public:
    CleartextAsker() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        server_ = std::thread([this] { Serve(); });
    }
    ~CleartextAsker() {
        if (server_.joinable()) server_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    int port() const { return port_; }
    // Every byte the client sent; complete once the client has given up.
    std::string Received() {
        if (server_.joinable()) server_.join();
        return received_;
    }

  private:
    static std::string Packet(std::uint8_t sequence, const std::string& payload) {
        std::string packet(4, '\0');
        packet[0] = static_cast<char>(payload.size() & 0xFF);
        packet[1] = static_cast<char>((payload.size() >> 8) & 0xFF);
        packet[2] = static_cast<char>((payload.size() >> 16) & 0xFF);
        packet[3] = static_cast<char>(sequence);
        return packet + payload;
    }
    static std::string Greeting() {
        std::string p;
        p += '\x0A';  // protocol 10
        p += std::string("5.5.5-10.11.0-MariaDB") + '\0';
        p += std::string("\x01\x00\x00\x00", 4);  // connection id
        p += "abcdefgh";                          // scramble, first part
        p += '\0';
        p += std::string("\x08\xA2", 2);  // with db, protocol 41, secure connection
        p += '\x21';                      // utf8
        p += std::string("\x02\x00", 2);  // autocommit
        p += std::string("\x08\x00", 2);  // plugin auth
        p += '\x15';                      // scramble length 21
        p += std::string(10, '\0');
        p += std::string("ijklmnopqrst") + '\0';  // scramble, second part
        p += std::string("mysql_native_password") + '\0';
        return Packet(0, p);
    }
    void Serve() {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) <= 0) return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        const std::string greeting = Greeting();
        ::send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL);
        bool switched = false;
        for (;;) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0) break;
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received_.append(buffer, static_cast<std::size_t>(n));
            if (!switched) {
                switched = true;
                const std::string change =
                    Packet(2, std::string("\xFE") + "mysql_clear_password" + '\0');
                ::send(client, change.data(), change.size(), MSG_NOSIGNAL);
            }
        }
        ::close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread server_;
    std::string received_;
};

TEST(RemoteStoreSignIn, NeverSendsThePasswordInClear) {
    CleartextAsker asker;
    ASSERT_NE(asker.port(), 0);
    StoreSettings settings;
    settings.host = "127.0.0.1";
    settings.port = asker.port();
    settings.user = "kelvane";
    settings.password = "Secret-Password-42";
    settings.tls = TlsMode::kOff;  // the stand-in speaks no TLS
    settings.deadlineMs = 3000;

    RemoteStore store;
    EXPECT_FALSE(store.Connect(settings));
    const std::string received = asker.Received();
    // It did get as far as signing in...
    EXPECT_NE(received.find("kelvane"), std::string::npos);
    // ...and refused the cleartext sign-in.
    EXPECT_EQ(received.find(settings.password), std::string::npos);
    EXPECT_FALSE(store.MissedDeadline());
}

}  // namespace
}  // namespace kelvane::store::testing
