#include <iostream>
#include <system_error>

#include "engine/colour.h"
#include "ocr/commands.h"
#include "platform/files.h"
#include "platform/program.h"
#include "text/gbk.h"

namespace kelvane::ocr {

namespace {

// Longer messages are cut: they may quote outside text of any length.
constexpr std::size_t kMaxMessageCharacters = 400;

std::string OneLine(std::string_view message) {
    std::string line = text::ShortenedUtf8(message, kMaxMessageCharacters);
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

}  // namespace

int Fail(std::string_view message) {
    std::cerr << "kelvane-ocr: " << OneLine(message) << '\n';
    return kExitBadInput;
}

void Warn(std::string_view message) {
    std::cerr << "kelvane-ocr: " << OneLine(message) << '\n';
}

bool ArgumentToGbk(std::string_view utf8, std::string& gbk) {
    return text::Utf8ToGbk(utf8, gbk);
}

std::string GbkToUtf8Lossy(std::string_view gbk) {
    std::string whole;
    if (text::GbkToUtf8(gbk, whole)) return whole;
    std::string out;
    for (std::size_t pos = 0; pos < gbk.size();) {
        const std::size_t length = text::CharLength(gbk, pos);
        std::string piece;
        if (text::GbkToUtf8(gbk.substr(pos, length), piece)) {
            out += piece;
        } else {
            out += "\xEF\xBF\xBD";
        }
        pos += length;
    }
    return out;
}

std::string DictionaryPassword(const Arguments& arguments) {
    std::string utf8;
    if (auto given = arguments.Get("--password")) {
        utf8 = *given;
    } else if (auto fromEnvironment =
                   platform::EnvironmentVariable("KELVANE_DICTIONARY_PASSWORD")) {
        utf8 = *fromEnvironment;
    }
    std::string gbk;
    // A password GBK cannot hold is used as its bytes.
    return text::Utf8ToGbk(utf8, gbk) ? gbk : utf8;
}

bool IsReadableFile(const std::string& path) {
    return platform::IsReadableFile(platform::PathFromUtf8(path));
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes,
                                         std::string& error) {
    std::string bytes;
    std::error_code reason;
    switch (platform::ReadRegularFile(platform::PathFromUtf8(path), maxBytes, bytes, reason)) {
        case platform::FileRead::kRead:
            return bytes;
        case platform::FileRead::kMissing:
            error = "cannot read " + path + ": no such file";
            break;
        case platform::FileRead::kNotRegular:
            error = path + " is not a regular file";
            break;
        case platform::FileRead::kTooLarge:
            error = path + " is larger than " + std::to_string(maxBytes >> 20) + " MiB";
            break;
        case platform::FileRead::kFailed:
            error = "cannot read " + path + ": " + reason.message();
            break;
    }
    return std::nullopt;
}

bool CheckColour(std::string_view gbk, std::string& error) {
    if (gbk.starts_with('#')) return true;
    const std::size_t count = engine::ColourItemCount(gbk);
    if (count <= engine::kMaxColourItems) return true;
    error = "the colour list holds " + std::to_string(count) + " colours; at most " +
            std::to_string(engine::kMaxColourItems) + " are read";
    return false;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
    std::error_code reason;
    if (platform::ReplaceFileContent(platform::PathFromUtf8(path), bytes, reason)) return true;
    error = "cannot write " + path + ": " + reason.message();
    return false;
}

}  // namespace kelvane::ocr
