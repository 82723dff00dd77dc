// How the connection to the store is protected: TLS as the settings ask,
// the server's certificate checked against the store's own CA, a server
// without TLS refused when TLS is required, a certificate for another host
// refused, and no sign-in that would show the password to a server that is
// not checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sign_in_stand_in.h"
#include "store/remote_store.h"
#include "store/startup_duties.h"
#include "store_fixture.h"
#include "text/gbk.h"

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

// A certificate for `host` signed by the store's own CA, and its key, in
// `folder`; false when openssl fails.
bool MakeCertificateFor(const std::string& host, const std::filesystem::path& folder) {
    const std::filesystem::path ca = ServerFolder() / "tls";
    const std::string f = folder.string();
    const std::string commands =
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + host +
        " -keyout " + f + "/key.pem -out " + f + "/cert.csr && printf 'subjectAltName=DNS:" + host +
        "\\nextendedKeyUsage=serverAuth\\n' >" + f + "/cert.ext && openssl x509 -req -in " + f +
        "/cert.csr -CA " + (ca / "ca.pem").string() + " -CAkey " + (ca / "ca-key.pem").string() +
        " -set_serial 7 -days 1 -extfile " + f + "/cert.ext -out " + f + "/cert.pem";
    return std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) == 0;
}

// What the stand-in does: the greeting's method, the method it switches to
// (none when empty), whether it asks for the full path, and the certificate
// and key of its TLS (none when empty).
StandInScript Script(const std::string& method, const std::string& switchTo, bool fullPath,
                     const std::pair<std::filesystem::path, std::filesystem::path>& tls = {}) {
    StandInScript script;
    script.greetingMethod = method;
    script.switchTo = switchTo;
    script.askFullPath = fullPath;
    script.certificate = tls.first;
    script.key = tls.second;
    return script;
}

bool Holds(const std::vector<std::string>& payloads, const std::string& bytes) {
    for (const std::string& payload : payloads) {
        if (payload.find(bytes) != std::string::npos) return true;
    }
    return false;
}

// Which sign-in methods the client goes through with, against a stand-in
// for the server (or for one posing as it): challenge and response always;
// caching_sha2_password, whose full path hands over the password itself,
// only inside TLS whose certificate is checked; never the cleartext one.
// The password never reaches a server that is not checked.
TEST(RemoteStoreSignIn, GoesThroughOnlyWithMethodsThatKeepThePasswordFromOthers) {
    const std::filesystem::path tls = ServerFolder() / "tls";
    ScratchFolder otherHost;
    ASSERT_TRUE(MakeCertificateFor("store.example", otherHost.path()));
    const std::string native = "mysql_native_password";
    const std::string caching = "caching_sha2_password";
    const std::string clear = "mysql_clear_password";
    const std::string password = "Secret-Password-42";
    const std::pair storeCert{tls / "server.pem", tls / "server-key.pem"};
    const std::pair otherCert{otherHost.path() / "cert.pem", otherHost.path() / "key.pem"};

    struct Case {
        const char* name;
        StandInScript script;
        TlsMode tls;
        bool connects;
        bool methodRefused;
        std::string sent;  // payload bytes the stand-in must have had
    } cases[] = {
        {"native, no TLS", Script(native, "", false), TlsMode::kOff, true, false, ""},
        {"switched to cleartext", Script(native, clear, false), TlsMode::kOff, false, true, ""},
        {"switched to cleartext inside checked TLS", Script(native, clear, false, storeCert),
         TlsMode::kRequired, false, true, ""},
        {"caching_sha2 fast path inside checked TLS", Script(caching, "", false, storeCert),
         TlsMode::kRequired, true, false, SignInStandIn::CachingSha2Scramble(password)},
        {"caching_sha2 full path inside checked TLS", Script(caching, "", true, storeCert),
         TlsMode::kRequired, true, false, password + '\0'},
        {"caching_sha2 without TLS", Script(caching, "", true), TlsMode::kOff, false, true, ""},
        {"switched to caching_sha2 without TLS", Script(native, caching, false), TlsMode::kOff,
         false, true, ""},
        {"caching_sha2 inside TLS that is not checked", Script(caching, "", true, otherCert),
         TlsMode::kPreferred, false, true, ""},
        // The store's own CA signed it, but for another host.
        {"a certificate for another host", Script(native, "", false, otherCert), TlsMode::kRequired,
         false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInStandIn standIn(c.script);
        ASSERT_NE(standIn.port(), 0);
        StoreSettings settings;
        settings.host = "127.0.0.1";
        settings.port = standIn.port();
        settings.user = "kelvane";
        settings.password = password;
        settings.tls = c.tls;
        settings.tlsCa = (tls / "ca.pem").string();
        settings.deadlineMs = 3000;

        RemoteStore store;
        EXPECT_EQ(store.Connect(settings), c.connects) << store.LastError();
        EXPECT_EQ(store.SignInRefused(), c.methodRefused) << store.LastError();
        EXPECT_FALSE(store.MissedDeadline());
        EXPECT_FALSE(store.LoginRefused());
        store.Close();
        EXPECT_EQ(standIn.SignedIn(), c.connects);
        EXPECT_EQ(standIn.Wire().find(password), std::string::npos);
        if (c.sent.empty()) {
            EXPECT_FALSE(Holds(standIn.Payloads(), password));
        } else {
            EXPECT_TRUE(Holds(standIn.Payloads(), c.sent));
        }
        if (!c.script.switchTo.empty()) {
            // It got as far as signing in, and gave up at the switch.
            EXPECT_TRUE(Holds(standIn.Payloads(), settings.user));
        } else if (!c.connects && !c.methodRefused) {
            // Refused before a word of the sign-in: not even the user's name.
            EXPECT_FALSE(Holds(standIn.Payloads(), settings.user));
        }
    }
}

// At start, the player hears that the server wants a sign-in method the
// program will not use, not that the network is down.
TEST(RemoteStoreSignIn, TheGateNamesARefusedMethodNotTheNetwork) {
    struct Windows : DutyWindows {
        void ShowMessage(const std::string&, const std::string& text) override {
            messages.push_back(text::Utf8(text));
        }
        void OpenLink(const std::string&) override {}
        void EndProgram(int) override {}
        void SetLabelText(const std::string&, const std::string&) override {}
        std::vector<std::string> messages;
    } windows;
    SignInStandIn standIn(Script("mysql_native_password", "mysql_clear_password", false));
    StoreSettings settings;
    settings.host = "127.0.0.1";
    settings.port = standIn.port();
    settings.user = "kelvane";
    settings.password = "Secret-Password-42";
    settings.tls = TlsMode::kOff;
    RemoteStore connection;
    UserInfo userInfo;
    EXPECT_EQ(
        RunVersionGate(connection, settings, "00-1A-2B-3C-4D-5E", "20260105", userInfo, windows),
        GateOutcome::kUnreachable);
    EXPECT_EQ(windows.messages,
              std::vector<std::string>{
                  "服务器要求的登录方式会让密码离开本机，助手不会使用它：请让服务器用 "
                  "mysql_native_password、client_ed25519，或在 tls=required 下用 "
                  "caching_sha2_password，然后重新打开助手！"});
}

}  // namespace
}  // namespace kelvane::store::testing
