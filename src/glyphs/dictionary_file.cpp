#include "glyphs/dictionary_file.h"

#include <system_error>

#include "engine/dictionary.h"
#include "platform/files.h"

namespace kelvane::glyphs {

bool OpenDictionaryFile(const std::string& path, const std::string& password, DictionaryFile& file,
                        std::string& error) {
    file = {};
    file.path = path;
    file.password = password;
    std::string bytes;
    std::error_code reason;
    switch (platform::ReadRegularFile(platform::PathFromUtf8(path), engine::kMaxDictionaryFileBytes,
                                      bytes, reason)) {
        case platform::FileRead::kRead:
            break;
        case platform::FileRead::kMissing:
            file.enciphered = !password.empty();
            return true;
        case platform::FileRead::kNotRegular:
            error = path + " is not a regular file";
            return false;
        case platform::FileRead::kTooLarge:
            error = path + " is larger than " +
                    std::to_string(engine::kMaxDictionaryFileBytes >> 20) +
                    " MiB, too large for a dictionary";
            return false;
        case platform::FileRead::kFailed:
            error = "cannot read " + path + ": " + reason.message();
            return false;
    }
    file.exists = true;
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
