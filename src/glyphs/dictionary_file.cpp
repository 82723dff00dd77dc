#include "glyphs/dictionary_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/dictionary.h"
#include "platform/files.h"

namespace kelvane::glyphs {

namespace {

// Dictionaries are handled whole in memory; larger files are refused.
constexpr std::size_t kMaxDictionaryBytes = 256u << 20;

}  // namespace

bool OpenDictionaryFile(const std::string& path, const std::string& password, DictionaryFile& file,
                        std::string& error) {
    file = {};
    file.path = path;
    file.password = password;
    const std::filesystem::path where = platform::PathFromUtf8(path);
    std::error_code reason;
    if (!std::filesystem::exists(where, reason)) {
        if (reason) {
            error = "cannot read " + path + ": " + reason.message();
            return false;
        }
        file.enciphered = !password.empty();
        return true;
    }
    file.exists = true;
    if (!platform::IsReadableFile(where)) {
        error = "cannot read " + path;
        return false;
    }
    std::ifstream in(where, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = "cannot read " + path;
        return false;
    }
    if (bytes.size() > kMaxDictionaryBytes) {
        error = path + " is too large for a dictionary";
        return false;
    }
    std::string text;
    if (bytes.starts_with(engine::kCipherMarker)) {
        if (password.empty()) {
            error = path +
                    " is enciphered; give its password (--password or "
                    "KELVANE_DICTIONARY_PASSWORD)";
            return false;
        }
        file.enciphered = true;
        text = engine::DecipherDictionary(bytes, password);
    } else {
        text = std::move(bytes);
    }
    // The engine reads a dictionary up to its first zero byte.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    std::string why;
    if (!file.book.Load(text, why)) {
        error = path + (file.enciphered ? " does not decipher to a dictionary with this password"
                                        : " is not a dictionary: " + why);
        return false;
    }
    return true;
}

bool SaveDictionaryFile(const DictionaryFile& file, std::string& error) {
    const std::string text = file.book.Text();
    const std::string bytes =
        file.enciphered ? engine::EncipherDictionary(text, file.password) : text;
    std::error_code reason;
    if (!platform::ReplaceFileContent(platform::PathFromUtf8(file.path), bytes, reason)) {
        error = "cannot write " + file.path + ": " + reason.message();
        return false;
    }
    return true;
}

}  // namespace kelvane::glyphs
