// kelvane.ini from outside, read as the program reads it at start. Byte 0
// picks the file's permissions and whether the environment gives the
// passwords; the rest is the file. Whatever the file holds, the settings
// must be ones the store client can use (a port in range, replicas that are
// plain host names), every problem one line, and nothing may be taken from
// a file that others can change, nor a password from one they can read.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "store/store_settings.h"

using namespace kelvane::store;

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz_settings.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        return std::string(pattern);
    }();
    return folder;
}

bool IsHostName(const std::string& host) {
    if (host.empty()) return false;
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string file = Folder() + "/kelvane.ini";
    ::unlink(file.c_str());  // the last one may be read-only
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out) std::abort();
    }
    constexpr mode_t kModes[] = {0600, 0644, 0622, 0400};
    const mode_t mode = kModes[data[0] & 3];
    if (::chmod(file.c_str(), mode) != 0) std::abort();
    const bool passwordsFromEnvironment = (data[0] & 4) != 0;
    const EnvironmentLookup environment = [&](const char* name) -> std::optional<std::string> {
        if (!passwordsFromEnvironment) return std::nullopt;
        const std::string_view variable = name;
        if (variable == "KELVANE_STORE_PASSWORD") return "EnvPass";
        if (variable == "KELVANE_DICTIONARY_PASSWORD") return "EnvDict";
        return std::nullopt;
    };

    const Settings settings = LoadSettings(file, environment);
    const StoreSettings& store = settings.store;
    if (store.port < 1 || store.port > 65535) std::abort();
    for (const StoreHost& replica : store.readHosts) {
        if (!IsHostName(replica.host) || replica.port < 1 || replica.port > 65535) std::abort();
    }
    for (const std::string& problem : settings.problems) {
        if (problem.empty() || problem.find('\n') != std::string::npos) std::abort();
    }
    if (passwordsFromEnvironment &&
        (store.password != "EnvPass" || settings.dictionaryPassword != "EnvDict")) {
        std::abort();
    }

    const bool othersMayChange = (mode & 022) != 0;
    const bool othersMayRead = (mode & 044) != 0;
    if (othersMayChange) {
        const StoreSettings defaults;
        if (!store.host.empty() || !store.user.empty() || store.port != defaults.port ||
            store.database != defaults.database || !store.readHosts.empty() ||
            store.tls != defaults.tls || !store.tlsCa.empty()) {
            std::abort();
        }
    }
    if ((othersMayChange || othersMayRead) && !passwordsFromEnvironment &&
        (!store.password.empty() || !settings.dictionaryPassword.empty())) {
        std::abort();
    }
    return 0;
}
