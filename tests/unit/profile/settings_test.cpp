#include "store/store_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "temp_folder.h"

using kelvane::store::EnvironmentLookup;
using kelvane::store::LoadSettings;
using kelvane::store::Settings;

namespace {

const std::string kFullFile =
    "[store]\nhost=10.1.2.3\nport=3307\nuser=play\npassword=FilePass1\ndatabase=other\n"
    "[dictionary]\npassword=FileDict1234\n";

EnvironmentLookup Environment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

void ExpectNoSecretIn(const Settings& settings, const std::vector<std::string>& secrets) {
    for (const std::string& problem : settings.problems) {
        for (const std::string& secret : secrets) {
            EXPECT_EQ(problem.find(secret), std::string::npos) << problem;
        }
    }
}

TEST(LoadSettings, ReadsAnOwnerOnlyFile) {
    if (!kelvane::testing::CanMakeOwnerOnlyFiles()) {
        GTEST_SKIP() << "this system cannot make a file only its owner may read";
    }
    TempFolder folder;
    const auto file = folder.Write("kelvane.ini", kFullFile, 0600);
    const Settings settings = LoadSettings(file, Environment({}));
    EXPECT_EQ(settings.store.host, "10.1.2.3");
    EXPECT_EQ(settings.store.port, 3307);
    EXPECT_EQ(settings.store.user, "play");
    EXPECT_EQ(settings.store.password, "FilePass1");
    EXPECT_EQ(settings.store.database, "other");
    EXPECT_EQ(settings.dictionaryPassword, "FileDict1234");
    EXPECT_TRUE(settings.problems.empty());
}

TEST(LoadSettings, EnvironmentOverridesEachKeyAndDefaultsFillTheRest) {
    TempFolder folder;
    const auto file = folder.Write("kelvane.ini", "[store]\nhost=10.1.2.3\nuser=play\n", 0600);
    const Settings settings = LoadSettings(file, Environment({
                                                     {"KELVANE_STORE_HOST", "127.0.0.1"},
                                                     {"KELVANE_STORE_PASSWORD", "EnvPass"},
                                                     {"KELVANE_DICTIONARY_PASSWORD", "EnvDict"},
                                                 }));
    EXPECT_EQ(settings.store.host, "127.0.0.1");
    EXPECT_EQ(settings.store.user, "play");
    EXPECT_EQ(settings.store.password, "EnvPass");
    EXPECT_EQ(settings.store.database, "lindor");
    EXPECT_EQ(settings.store.port, 3306);
    EXPECT_EQ(settings.dictionaryPassword, "EnvDict");
    EXPECT_TRUE(settings.problems.empty());
}

// A file others may read keeps its passwords to itself; the rest of it is
// taken, since no one else can change it.
TEST(LoadSettings, IgnoresPasswordsOfAFileOthersCanRead) {
    TempFolder folder;
    for (const unsigned mode : {0644u, 0640u, 0604u}) {
        SCOPED_TRACE(mode);
        const auto file = folder.Write("kelvane.ini", kFullFile, mode);
        const Settings fileOnly = LoadSettings(file, Environment({}));
        EXPECT_EQ(fileOnly.store.host, "10.1.2.3");
        EXPECT_EQ(fileOnly.store.password, "");
        EXPECT_TRUE(fileOnly.store.passwordRefused);
        EXPECT_EQ(fileOnly.dictionaryPassword, "");
        ASSERT_FALSE(fileOnly.problems.empty());
        EXPECT_NE(fileOnly.problems.front().find(kelvane::platform::OwnerOnlyAdvice()),
                  std::string::npos);
        ExpectNoSecretIn(fileOnly, {"FilePass1", "FileDict1234"});

        const Settings withEnvironment =
            LoadSettings(file, Environment({{"KELVANE_STORE_PASSWORD", "EnvPass"},
                                            {"KELVANE_DICTIONARY_PASSWORD", "EnvDict"}}));
        EXPECT_EQ(withEnvironment.store.password, "EnvPass");
        EXPECT_FALSE(withEnvironment.store.passwordRefused);
        EXPECT_EQ(withEnvironment.dictionaryPassword, "EnvDict");
        ExpectNoSecretIn(withEnvironment, {"FilePass1", "FileDict1234", "EnvPass", "EnvDict"});
    }
    // Without passwords in it, a readable file is fine.
    const auto plain = folder.Write("plain.ini", "[store]\nhost=h\nuser=u\n", 0644);
    const Settings settings = LoadSettings(
        plain,
        Environment({{"KELVANE_STORE_PASSWORD", "p"}, {"KELVANE_DICTIONARY_PASSWORD", "d"}}));
    EXPECT_TRUE(settings.problems.empty());
}

// Whoever may change the file may point the program, with the password of
// the environment, at a server of their own: nothing at all is taken from a
// file that others can write or that belongs to another user.
TEST(LoadSettings, TakesNothingFromAFileOthersCanChange) {
    const std::string everything =
        "[store]\nhost=evil.example\nport=3399\nuser=them\npassword=FilePass1\n"
        "database=theirs\nread_hosts=evil2.example\ntls=off\ntls_ca=their-ca.pem\n"
        "[dictionary]\npassword=FileDict1234\n";
    const auto environment = Environment(
        {{"KELVANE_STORE_PASSWORD", "EnvPass"}, {"KELVANE_DICTIONARY_PASSWORD", "EnvDict"}});
    TempFolder folder;
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    for (const unsigned mode : {0602u, 0620u, 0622u, 0666u}) {
        files.emplace_back("mode " + std::to_string(mode),
                           folder.Write("w" + std::to_string(mode) + ".ini", everything, mode));
    }
    // Owner-only, but another user's: they may change it at will.
    if (const auto theirs = folder.Write("theirs.ini", everything, 0600);
        kelvane::testing::GiveToAnotherUser(theirs)) {
        files.emplace_back("another user's", theirs);
    }
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        if (!kelvane::platform::WritableByOthers(file) && !kelvane::platform::OwnedByOthers(file)) {
            ADD_FAILURE() << "the file was not made changeable by others";
            continue;
        }
        const Settings settings = LoadSettings(file, environment);
        const kelvane::store::StoreSettings defaults;
        EXPECT_EQ(settings.store.host, "");
        EXPECT_EQ(settings.store.port, defaults.port);
        EXPECT_EQ(settings.store.user, "");
        EXPECT_EQ(settings.store.password, "EnvPass");
        EXPECT_EQ(settings.store.database, defaults.database);
        EXPECT_TRUE(settings.store.readHosts.empty());
        EXPECT_EQ(settings.store.tls, kelvane::store::TlsMode::kRequired);
        EXPECT_EQ(settings.store.tlsCa, "");
        EXPECT_EQ(settings.dictionaryPassword, "EnvDict");
        EXPECT_TRUE(settings.store.settingsRefused);
        ASSERT_FALSE(settings.problems.empty());
        EXPECT_NE(settings.problems.front().find("none of its settings"), std::string::npos)
            << settings.problems.front();
        EXPECT_NE(settings.problems.front().find(kelvane::platform::OwnerOnlyAdvice()),
                  std::string::npos);
        ExpectNoSecretIn(settings, {"FilePass1", "FileDict1234", "EnvPass", "EnvDict"});

        // What the environment gives is still taken; then nothing is missing
        // for want of the file.
        const Settings fromEnvironment =
            LoadSettings(file, Environment({{"KELVANE_STORE_HOST", "127.0.0.1"},
                                            {"KELVANE_STORE_USER", "play"},
                                            {"KELVANE_STORE_PASSWORD", "EnvPass"},
                                            {"KELVANE_DICTIONARY_PASSWORD", "EnvDict"}}));
        EXPECT_EQ(fromEnvironment.store.host, "127.0.0.1");
        EXPECT_EQ(fromEnvironment.store.database, defaults.database);
        EXPECT_FALSE(fromEnvironment.store.settingsRefused);
    }
}

TEST(LoadSettings, TlsIsRequiredUnlessSaidOtherwiseAndItsCaFileIsFoundBesideTheFile) {
    TempFolder folder;
    const auto none = folder.Write("none.ini", "[store]\nhost=h\n");
    const Settings defaults = LoadSettings(none, Environment({}));
    EXPECT_EQ(defaults.store.tls, kelvane::store::TlsMode::kRequired);
    EXPECT_EQ(defaults.store.tlsCa, "");

    struct Case {
        std::string fileLines;
        std::map<std::string, std::string> environment;
        kelvane::store::TlsMode tls;
        std::filesystem::path ca;  // relative to the folder
        bool problem;
    } cases[] = {
        {"tls=preferred\ntls_ca=ca.pem\n",
         {},
         kelvane::store::TlsMode::kPreferred,
         "ca.pem",
         false},
        {"tls=off\n", {}, kelvane::store::TlsMode::kOff, "", false},
        {"tls=required\ntls_ca=certs/ca.pem\n",
         {},
         kelvane::store::TlsMode::kRequired,
         std::filesystem::path("certs") / "ca.pem",
         false},
        // The environment wins, key by key.
        {"tls=off\ntls_ca=ca.pem\n",
         {{"KELVANE_STORE_TLS", "required"}, {"KELVANE_STORE_TLS_CA", ""}},
         kelvane::store::TlsMode::kRequired,
         "",
         false},
        // A value that is not a mode keeps TLS required, and says so.
        {"tls=yes\n", {}, kelvane::store::TlsMode::kRequired, "", true},
        {"tls=OFF\n", {}, kelvane::store::TlsMode::kRequired, "", true},
        {"", {{"KELVANE_STORE_TLS", "none"}}, kelvane::store::TlsMode::kRequired, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileLines);
        auto environment = c.environment;
        environment.emplace("KELVANE_STORE_PASSWORD", "p");
        environment.emplace("KELVANE_DICTIONARY_PASSWORD", "d");
        const auto file = folder.Write("kelvane.ini", "[store]\nhost=h\nuser=u\n" + c.fileLines);
        const Settings settings = LoadSettings(file, Environment(environment));
        EXPECT_EQ(settings.store.tls, c.tls);
        const std::string ca =
            c.ca.empty() ? std::string() : kelvane::platform::PathToUtf8(folder.path() / c.ca);
        EXPECT_EQ(settings.store.tlsCa, ca);
        EXPECT_EQ(settings.problems.size(), c.problem ? 1u : 0u);
    }
    // An absolute path is taken as it is.
    const auto absolute = (folder.path() / "elsewhere" / "ca.pem");
    const auto file = folder.Write(
        "kelvane.ini", "[store]\ntls_ca=" + kelvane::platform::PathToUtf8(absolute) + "\n");
    EXPECT_EQ(LoadSettings(file, Environment({})).store.tlsCa,
              kelvane::platform::PathToUtf8(absolute));
}

TEST(LoadSettings, ReportsWhatIsMissingOrMalformed) {
    TempFolder folder;
    const Settings none = LoadSettings(folder.path() / "kelvane.ini", Environment({}));
    EXPECT_EQ(none.store.host, "");
    EXPECT_EQ(none.store.database, "lindor");
    EXPECT_EQ(none.store.port, 3306);
    EXPECT_EQ(none.problems.size(), 4u);  // host, user, password, dictionary password

    // Passwords from the environment: the file's permissions play no part.
    const auto file = folder.Write("kelvane.ini", "[store]\nhost=h\nport=3307\nuser=u\n", 0644);
    for (const std::string port : {"abc", "0", "65536", "33 06", "-1", ""}) {
        const Settings settings =
            LoadSettings(file, Environment({{"KELVANE_STORE_PORT", port},
                                            {"KELVANE_STORE_PASSWORD", "p"},
                                            {"KELVANE_DICTIONARY_PASSWORD", "d"}}));
        EXPECT_EQ(settings.store.port, 3306) << port;
        ASSERT_EQ(settings.problems.size(), 1u) << port;
        EXPECT_NE(settings.problems[0].find("port"), std::string::npos);
    }
}

// Replicas to read from: host or host:port, in order, the port of [store]
// for those without one; anything else is named and no replica is used.
TEST(LoadSettings, ReadHostsAreAnOrderedListOfHostAndPort) {
    TempFolder folder;
    const auto file = folder.Write("kelvane.ini", "[store]\nhost=h\nport=3307\nuser=u\n", 0644);
    struct Case {
        std::string text;
        std::string hosts;  // "host:port ..." as read; "refused" for a problem
    } cases[] = {
        {"10.0.0.2", "10.0.0.2:3307"},
        {" r1.example:3310 , 10.0.0.3 ,r3:1", "r1.example:3310 10.0.0.3:3307 r3:1"},
        {"", ""},
        {"  ", ""},
        {"r1,", "refused"},
        {",r1", "refused"},
        {"r1,,r2", "refused"},
        {"r1:0", "refused"},
        {"r1:99999", "refused"},
        {"r1:", "refused"},
        {":3306", "refused"},
        {"r 1", "refused"},
    };
    for (const Case& c : cases) {
        const Settings settings =
            LoadSettings(file, Environment({{"KELVANE_STORE_READ_HOSTS", c.text},
                                            {"KELVANE_STORE_PASSWORD", "p"},
                                            {"KELVANE_DICTIONARY_PASSWORD", "d"}}));
        std::string hosts;
        for (const auto& host : settings.store.readHosts) {
            hosts += (hosts.empty() ? "" : " ") + host.host + ":" + std::to_string(host.port);
        }
        if (c.hosts == "refused") {
            EXPECT_TRUE(settings.store.readHosts.empty()) << c.text;
            ASSERT_EQ(settings.problems.size(), 1u) << c.text;
            EXPECT_NE(settings.problems[0].find("read_hosts"), std::string::npos);
        } else {
            EXPECT_EQ(hosts, c.hosts) << c.text;
            EXPECT_TRUE(settings.problems.empty()) << c.text;
        }
    }
}

}  // namespace
