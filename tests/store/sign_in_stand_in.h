// A stand-in for a store server, or for one posing as it, that plays the
// sign-in and nothing more: it greets with a sign-in method of its choice,
// may offer TLS with a certificate of its choice, and answers the client's
// first response as told. It records what the client sent, so that a test
// can see whether the password ever left the client in a form that shows it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace kelvane::store::testing {

struct StandInScript {
    // The method the greeting names.
    std::string greetingMethod = "mysql_native_password";
    // When not empty: after the client's first response, switch it to this
    // method (with a fresh challenge) instead of answering.
    std::string switchTo;
    // caching_sha2_password only: after the client's scramble, ask for the
    // password itself (the method's full path) rather than accepting it.
    bool askFullPath = false;
    // TLS offered with this certificate and key (PEM); none when empty.
    std::filesystem::path certificate;
    std::filesystem::path key;
};

class SignInStandIn {
  public:
    explicit SignInStandIn(StandInScript script);
    ~SignInStandIn();
    SignInStandIn(const SignInStandIn&) = delete;
    SignInStandIn& operator=(const SignInStandIn&) = delete;

    int port() const { return port_; }
    // Waits until the client is gone (or has said nothing for 2 s), then:
    // every byte that came over the socket as it was sent, up to TLS (past
    // it, what the wire holds is enciphered)...
    const std::string& Wire();
    // ...and the payloads of the client's packets, after TLS (in order).
    const std::vector<std::string>& Payloads();
    // True when the stand-in accepted the sign-in and said so.
    bool SignedIn();

    // The challenge the greeting sends, and the scramble caching_sha2_password
    // makes of `password` with it: SHA256(p) XOR SHA256(SHA256(SHA256(p)), challenge).
    static std::string Challenge();
    static std::string CachingSha2Scramble(const std::string& password);

  private:
    void Serve();
    void Wait();

    StandInScript script_;
    int listener_ = -1;
    int port_ = 0;
    std::thread server_;
    std::string wire_;
    std::vector<std::string> payloads_;
    bool signedIn_ = false;
};

}  // namespace kelvane::store::testing
