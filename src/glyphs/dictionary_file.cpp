#include "glyphs/dictionary_file.h"

#include <system_error>

#include "engine/dictionary.h"
#include "platform/files.h"

namespace kelvane::glyphs {

namespace {

constexpr std::size_t kCipherHeaderBytes = 9;  // the marker and the length

// Whether `text`, deciphered from `bytes` with `password`, is the whole of
// what the file holds. Enciphering is a key stream over positions, so the
// length word of `text` enciphered again equals the file's exactly when the
// file's deciphered length is text's size: a wrong password gives a length
// of 0 or below (and an empty text) or one the file cannot hold.
bool DecipheredWhole(const std::string& bytes, const std::string& text,
                     const std::string& password) {
    if (bytes.size() < kCipherHeaderBytes) return false;
    const std::string again = engine::EncipherDictionary(std::string(text.size(), '\0'), password);
    return again.compare(kCipherHeaderBytes - 4, 4, bytes, kCipherHeaderBytes - 4, 4) == 0;
}

std::string MiB(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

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
            error = path + " is larger than " + MiB(engine::kMaxDictionaryFileBytes) +
                    ", too large for a dictionary";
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
        if (!DecipheredWhole(bytes, text, password)) {
            error = path + " does not decipher to a dictionary with this password";
            return false;
        }
    } else {
        text = std::move(bytes);
    }
    // The engine reads a dictionary up to its first zero byte. Zero bytes at
    // the end are fill; lines after one would be lost by writing the text back.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) {
        if (text.find_first_not_of('\0', zero) != std::string::npos) {
            error = path + " holds a zero byte before its end (byte " + std::to_string(zero) +
                    " of its text); the engine stops reading there";
            return false;
        }
        text.resize(zero);
    }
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
    if (bytes.size() > engine::kMaxDictionaryFileBytes) {
        error = "not written: " + file.path + " would grow past " +
                MiB(engine::kMaxDictionaryFileBytes) + ", which no reader loads";
        return false;
    }
    std::error_code reason;
    if (!platform::ReplaceFileContent(platform::PathFromUtf8(file.path), bytes, reason)) {
        error = "cannot write " + file.path + ": " + reason.message();
        return false;
    }
    return true;
}

bool MergeIntoDictionaryFile(const std::string& path, const std::string& password,
                             std::optional<bool> encipher,
                             const std::vector<LearnedSample>& samples, DictionaryMerge& merge,
                             std::string& error) {
    merge = {};
    platform::FileLock lock;
    std::error_code reason;
    if (!lock.Lock(platform::PathFromUtf8(path), reason)) {
        error = "cannot write " + path + ": its lock file " +
                platform::PathToUtf8(platform::FileLock::LockPath(platform::PathFromUtf8(path))) +
                " cannot be used: " + reason.message();
        return false;
    }
    DictionaryFile& file = merge.file;
    if (!OpenDictionaryFile(path, password, file, error)) return false;
    bool changed = false;
    if (encipher && *encipher != file.enciphered) {
        if (*encipher && password.empty()) {
            error = "not written: enciphering needs a password";
            return false;
        }
        file.enciphered = *encipher;
        changed = file.exists;
    }
    for (const LearnedSample& sample : samples) {
        std::string refusal;
        const GlyphBook::Added added = file.book.AddSample(sample.glyphs, refusal);
        if (!refusal.empty()) {
            merge.refusals.push_back(sample.name + ": " + refusal);
            continue;
        }
        merge.added.added += added.added;
        merge.added.known += added.known;
        merge.added.skipped += added.skipped;
    }
    // Nothing new leaves the file as it was (and makes no empty one).
    if (merge.added.added == 0 && !changed) return true;
    if (!SaveDictionaryFile(file, error)) return false;
    file.exists = true;
    merge.written = true;
    return true;
}

}  // namespace kelvane::glyphs
