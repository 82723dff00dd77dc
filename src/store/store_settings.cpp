#include "store/store_settings.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/program.h"
#include "text/gbk.h"

namespace kelvane::store {

namespace {

// A value no INI line can hold, to tell a missing key from an empty one.
constexpr std::string_view kMissing = "\n";

struct Source {
    const std::filesystem::path& file;
    const EnvironmentLookup& environment;
    bool fileAllowed;
    bool filePasswordsAllowed;
};

struct Found {
    std::string value;
    bool fromFile = false;
};

std::optional<Found> LookupWhere(const Source& source, const char* section, const char* key,
                                 const char* variable, bool secret) {
    if (source.environment) {
        if (auto value = source.environment(variable)) return Found{*value, false};
    }
    if (!source.fileAllowed || (secret && !source.filePasswordsAllowed)) return std::nullopt;
    std::string value = platform::ReadProfileString(section, key, kMissing, source.file);
    if (value == kMissing) return std::nullopt;
    return Found{std::move(value), true};
}

std::optional<std::string> Lookup(const Source& source, const char* section, const char* key,
                                  const char* variable, bool secret) {
    if (auto found = LookupWhere(source, section, key, variable, secret)) return found->value;
    return std::nullopt;
}

std::optional<TlsMode> ParseTlsMode(const std::string& text) {
    if (text == "required") return TlsMode::kRequired;
    if (text == "preferred") return TlsMode::kPreferred;
    if (text == "off") return TlsMode::kOff;
    return std::nullopt;
}

bool FileHasPasswords(const std::filesystem::path& file) {
    return platform::ReadProfileString("store", "password", kMissing, file) != kMissing ||
           platform::ReadProfileString("dictionary", "password", kMissing, file) != kMissing;
}

std::optional<int> ParsePort(const std::string& text) {
    int port = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, port);
    if (error != std::errc() || stop != end || port < 1 || port > 65535) return std::nullopt;
    return port;
}

// "host" or "host:port", separated by commas, blanks around each ignored;
// blank text is no host. No value when an entry is not one of those.
std::optional<std::vector<StoreHost>> ParseReadHosts(const std::string& text, int defaultPort) {
    const auto trim = [](std::string value) {
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t") + 1);
        return value;
    };
    std::vector<StoreHost> hosts;
    if (trim(text).empty()) return hosts;
    std::istringstream entries(text);
    for (std::string entry; std::getline(entries, entry, ',');) {
        entry = trim(entry);
        StoreHost host{entry, defaultPort};
        if (const auto colon = entry.find(':'); colon != std::string::npos) {
            const auto port = ParsePort(entry.substr(colon + 1));
            if (!port) return std::nullopt;
            host = {entry.substr(0, colon), *port};
        }
        if (host.host.empty()) return std::nullopt;
        for (const char c : host.host) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte <= 0x20 || byte >= 0x7F) return std::nullopt;
        }
        hosts.push_back(std::move(host));
    }
    // A comma at the end leaves an empty entry that getline does not give.
    if (trim(text).back() == ',') return std::nullopt;
    return hosts;
}

}  // namespace

Settings LoadSettings(const std::filesystem::path& iniFile, const EnvironmentLookup& environment) {
    Settings settings;
    const std::string fileName = platform::PathToUtf8(iniFile.filename());
    // Whoever may change the file could point the program, with the password
    // of the environment, at a server of their own: nothing of it is taken.
    const bool fileAllowed =
        !platform::WritableByOthers(iniFile) && !platform::OwnedByOthers(iniFile);
    bool allowed = fileAllowed;
    if (!fileAllowed) {
        settings.problems.push_back(
            fileName +
            " can be changed by other users (or belongs to another user), so none of its "
            "settings are taken; make it yours, readable and writable by you alone (" +
            platform::OwnerOnlyAdvice() + "), or set the KELVANE_STORE_* variables");
    } else if (platform::ReadableByOthers(iniFile) && FileHasPasswords(iniFile)) {
        allowed = false;
        settings.problems.push_back(
            fileName +
            " can be read or changed by other users, so its passwords are ignored; make it "
            "readable and writable by its owner alone (" +
            platform::OwnerOnlyAdvice() +
            ") or set KELVANE_STORE_PASSWORD and KELVANE_DICTIONARY_PASSWORD");
    }
    const Source source{iniFile, environment, fileAllowed, allowed};

    StoreSettings& store = settings.store;
    if (auto v = Lookup(source, "store", "host", "KELVANE_STORE_HOST", false)) store.host = *v;
    if (auto v = Lookup(source, "store", "user", "KELVANE_STORE_USER", false)) store.user = *v;
    if (auto v = Lookup(source, "store", "password", "KELVANE_STORE_PASSWORD", true)) {
        store.password = *v;
    } else if (fileAllowed && !allowed &&
               platform::ReadProfileString("store", "password", kMissing, iniFile) != kMissing) {
        store.passwordRefused = true;
    }
    if (auto v = Lookup(source, "store", "database", "KELVANE_STORE_DATABASE", false)) {
        store.database = *v;
    }
    if (auto v = Lookup(source, "store", "port", "KELVANE_STORE_PORT", false)) {
        if (auto port = ParsePort(*v)) {
            store.port = *port;
        } else {
            settings.problems.push_back("the store port '" + *v +
                                        "' is not a number from 1 to 65535; using 3306");
        }
    }
    if (auto v = Lookup(source, "store", "read_hosts", "KELVANE_STORE_READ_HOSTS", false)) {
        if (auto hosts = ParseReadHosts(*v, store.port)) {
            store.readHosts = std::move(*hosts);
        } else {
            settings.problems.push_back(
                "the store's read_hosts '" + *v +
                "' is not a list of host or host:port separated by commas; reading from host");
        }
    }
    if (auto v = Lookup(source, "store", "tls", "KELVANE_STORE_TLS", false)) {
        if (auto mode = ParseTlsMode(*v)) {
            store.tls = *mode;
        } else {
            settings.problems.push_back("the store's tls '" + *v +
                                        "' is not required, preferred or off; using required");
        }
    }
    if (auto found = LookupWhere(source, "store", "tls_ca", "KELVANE_STORE_TLS_CA", false)) {
        // The file's text is GBK; a relative path is taken from the file's folder.
        std::string utf8 = found->value;
        if (found->fromFile && !text::GbkToUtf8(found->value, utf8)) {
            settings.problems.push_back(
                "the store's tls_ca is not GBK text; using the "
                "system's certificate authorities");
            utf8.clear();
        }
        std::filesystem::path ca = platform::PathFromUtf8(utf8);
        if (!utf8.empty() && ca.is_relative()) ca = iniFile.parent_path() / ca;
        store.tlsCa = utf8.empty() ? std::string() : platform::PathToUtf8(ca.make_preferred());
    }
    if (auto v = Lookup(source, "dictionary", "password", "KELVANE_DICTIONARY_PASSWORD", true)) {
        settings.dictionaryPassword = *v;
    }

    store.settingsRefused =
        !fileAllowed && (store.host.empty() || store.user.empty() || store.password.empty());

    const auto require = [&](const std::string& value, const char* what, const char* where) {
        if (value.empty()) {
            settings.problems.push_back(std::string("no ") + what + " is set (" + where + " in " +
                                        fileName + ")");
        }
    };
    require(store.host, "store host", "KELVANE_STORE_HOST, or host of [store]");
    require(store.user, "store user", "KELVANE_STORE_USER, or user of [store]");
    require(store.password, "store password", "KELVANE_STORE_PASSWORD, or password of [store]");
    require(settings.dictionaryPassword, "dictionary password",
            "KELVANE_DICTIONARY_PASSWORD, or password of [dictionary]");
    return settings;
}

Settings LoadSettings(const std::filesystem::path& runDirectory) {
    return LoadSettings(runDirectory / "kelvane.ini", platform::EnvironmentVariable);
}

}  // namespace kelvane::store
