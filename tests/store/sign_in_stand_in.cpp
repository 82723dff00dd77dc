#include "sign_in_stand_in.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "support/loopback_listener.h"

namespace kelvane::store::testing {

namespace {

constexpr std::uint16_t kWithTls = 0x0800;
constexpr const char* kCachingSha2 = "caching_sha2_password";

std::string Sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

struct SslFreer {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// The client's socket, plain or inside TLS, in packets of the protocol.
class Channel {
  public:
    Channel(int socket, std::string& wire) : socket_(socket), wire_(wire) {}

    bool StartTls(const StandInScript& script) {
        context_.reset(SSL_CTX_new(TLS_server_method()));
        if (!context_ ||
            SSL_CTX_use_certificate_chain_file(context_.get(), script.certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context_.get(), script.key.c_str(), SSL_FILETYPE_PEM) !=
                1) {
            return false;
        }
        ssl_.reset(SSL_new(context_.get()));
        return ssl_ && SSL_set_fd(ssl_.get(), socket_) == 1 && SSL_accept(ssl_.get()) == 1;
    }

    bool Read(std::string& payload, std::uint8_t& sequence) {
        char header[4];
        if (!ReadExact(header, 4)) return false;
        const std::size_t size = static_cast<unsigned char>(header[0]) |
                                 static_cast<unsigned char>(header[1]) << 8 |
                                 static_cast<unsigned char>(header[2]) << 16;
        sequence = static_cast<std::uint8_t>(header[3]);
        payload.assign(size, '\0');
        return ReadExact(payload.data(), size);
    }

    void Write(std::uint8_t sequence, const std::string& payload) {
        std::string packet(4, '\0');
        packet[0] = static_cast<char>(payload.size() & 0xFF);
        packet[1] = static_cast<char>((payload.size() >> 8) & 0xFF);
        packet[2] = static_cast<char>((payload.size() >> 16) & 0xFF);
        packet[3] = static_cast<char>(sequence);
        packet += payload;
        if (ssl_) {
            SSL_write(ssl_.get(), packet.data(), static_cast<int>(packet.size()));
        } else {
            ::send(socket_, packet.data(), packet.size(), MSG_NOSIGNAL);
        }
    }

  private:
    bool ReadExact(char* buffer, std::size_t size) {
        while (size > 0) {
            int got = 0;
            if (ssl_) {
                got = SSL_read(ssl_.get(), buffer, static_cast<int>(size));
            } else {
                pollfd readable{socket_, POLLIN, 0};
                if (::poll(&readable, 1, 2000) <= 0) return false;
                got = static_cast<int>(::recv(socket_, buffer, size, 0));
                if (got > 0) wire_.append(buffer, static_cast<std::size_t>(got));
            }
            if (got <= 0) return false;
            buffer += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

    int socket_;
    std::string& wire_;
    std::unique_ptr<SSL_CTX, SslFreer> context_;
    std::unique_ptr<SSL, SslFreer> ssl_;
};

std::string Greeting(const StandInScript& script) {
    const bool caching = script.greetingMethod == kCachingSha2;
    const std::uint16_t capabilities =
        0xA208 | (script.certificate.empty() ? 0 : kWithTls);  // db, protocol 41, secure
    const std::string challenge = SignInStandIn::Challenge();
    std::string p;
    p += '\x0A';  // protocol 10
    p += std::string(caching ? "8.0.36" : "5.5.5-10.11.0-MariaDB") + '\0';
    p += std::string("\x01\x00\x00\x00", 4);  // connection id
    p += challenge.substr(0, 8);
    p += '\0';
    p += static_cast<char>(capabilities & 0xFF);
    p += static_cast<char>(capabilities >> 8);
    p += '\x21';                      // utf8
    p += std::string("\x02\x00", 2);  // autocommit
    p += std::string("\x08\x00", 2);  // plugin auth
    p += '\x15';                      // challenge length 21
    p += std::string(10, '\0');
    p += challenge.substr(8) + '\0';
    p += script.greetingMethod + '\0';
    return p;
}

const std::string kOk("\x00\x00\x00\x02\x00\x00\x00", 7);
const std::string kAccessDenied = std::string("\xFF\x15\x04#28000", 9) + "Access denied";

}  // namespace

std::string SignInStandIn::Challenge() {
    return "abcdefghijklmnopqrst";
}

std::string SignInStandIn::CachingSha2Scramble(const std::string& password) {
    const std::string hashed = Sha256(password);
    const std::string mixed = Sha256(Sha256(hashed) + Challenge());
    std::string scramble(hashed.size(), '\0');
    for (std::size_t i = 0; i < hashed.size(); ++i) {
        scramble[i] = static_cast<char>(hashed[i] ^ mixed[i]);
    }
    return scramble;
}

SignInStandIn::SignInStandIn(StandInScript script) : script_(std::move(script)) {
    listener_ = kelvane::testing::ListenOnLoopback(1, port_);
    if (listener_ < 0) return;
    server_ = std::thread([this] { Serve(); });
}

SignInStandIn::~SignInStandIn() {
    Wait();
    if (listener_ >= 0) ::close(listener_);
}

void SignInStandIn::Wait() {
    if (server_.joinable()) server_.join();
}

const std::string& SignInStandIn::Wire() {
    Wait();
    return wire_;
}

const std::vector<std::string>& SignInStandIn::Payloads() {
    Wait();
    return payloads_;
}

bool SignInStandIn::SignedIn() {
    Wait();
    return signedIn_;
}

void SignInStandIn::Serve() {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 5000) <= 0) return;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    // TLS reads wait at most this long for a client that has given up.
    const timeval limit{2, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    Channel channel(client, wire_);
    channel.Write(0, Greeting(script_));

    std::string payload;
    std::uint8_t sequence = 0;
    const auto next = [&] {
        if (!channel.Read(payload, sequence)) return false;
        payloads_.push_back(payload);
        return true;
    };
    bool answered = next();
    // A client that asks for TLS sends 32 bytes of capabilities first.
    if (answered && payload.size() == 32 && !script_.certificate.empty() &&
        (static_cast<unsigned char>(payload[1]) << 8 & kWithTls) != 0) {
        payloads_.clear();
        answered = channel.StartTls(script_) && next();
    }
    if (answered) {
        if (!script_.switchTo.empty()) {
            channel.Write(++sequence, '\xFE' + script_.switchTo + '\0' + Challenge() + '\0');
            if (next()) channel.Write(++sequence, kAccessDenied);
        } else if (script_.greetingMethod == kCachingSha2 && script_.askFullPath) {
            channel.Write(++sequence, "\x01\x04");
            // The password itself; a request for the server's key ("\x02") is
            // answered with a refusal, which ends the sign-in.
            if (next()) {
                signedIn_ = payload != "\x02";
                channel.Write(++sequence, signedIn_ ? kOk : kAccessDenied);
            }
        } else {
            if (script_.greetingMethod == kCachingSha2) channel.Write(++sequence, "\x01\x03");
            channel.Write(++sequence, kOk);
            signedIn_ = true;
        }
    }
    // Whatever the client says before it goes (its goodbye, say).
    while (next()) {
    }
    ::close(client);
}

}  // namespace kelvane::store::testing
