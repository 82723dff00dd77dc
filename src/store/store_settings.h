// Where the store and the glyph dictionary's password come from: the file
// kelvane.ini of the run directory, overridden key by key by KELVANE_*
// environment variables. Nothing is built in but the database name and port.
//
// Nothing is taken from a file that others may change or that belongs to
// another user (root's files are the system's own): whoever may change it
// could point the program, with the password of the environment, at a server
// of their own. Passwords are taken from the file only when no one but its
// owner may read it either. A problem says what was not taken; no problem
// text ever holds a secret.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::store {

// How the connection to the store is protected.
enum class TlsMode {
    kRequired,   // TLS, the server's certificate checked against the CA; else no connection
    kPreferred,  // TLS when the server offers it, its certificate not checked
    kOff,        // never TLS
};

// A server and its port.
struct StoreHost {
    std::string host;
    int port = 3306;
};

struct StoreSettings {
    std::string host;
    std::string user;
    std::string password;
    std::string database = "lindor";
    int port = 3306;
    // Replicas of `host` that the counts and the line-ups are read from, in
    // this order, before `host` itself; writes go to `host` alone. Same
    // account, database and TLS rules.
    std::vector<StoreHost> readHosts;
    TlsMode tls = TlsMode::kRequired;
    // The CA certificates (PEM) the server's certificate must chain to, as
    // a UTF-8 path; empty for the system's own.
    std::string tlsCa;
    // The deadline of one exchange with the store: connecting and all reads
    // and writes together, so that a silent or slow server holds the caller
    // for seconds, never minutes.
    int deadlineMs = 5000;
    // The settings file held the store password, but others could read or
    // change the file, so it was not taken.
    bool passwordRefused = false;
    // Others could change the settings file (or it is another user's), so
    // nothing was taken from it, and the store cannot be reached without it:
    // the host, the user or the password is missing.
    bool settingsRefused = false;
};

struct Settings {
    StoreSettings store;
    std::string dictionaryPassword;
    // One line per thing the user should fix, ready to print (ASCII).
    std::vector<std::string> problems;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Reads `iniFile` and the variables that `environment` yields.
Settings LoadSettings(const std::filesystem::path& iniFile, const EnvironmentLookup& environment);

// kelvane.ini in `runDirectory` and the process environment.
Settings LoadSettings(const std::filesystem::path& runDirectory);

}  // namespace kelvane::store
