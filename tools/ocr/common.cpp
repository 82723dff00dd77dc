#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "ocr/commands.h"
#include "text/gbk.h"

namespace kelvane::ocr {

namespace {

std::string OneLine(std::string_view message) {
    std::string line(message);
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
    } else if (const char* fromEnvironment = std::getenv("KELVANE_DICTIONARY_PASSWORD")) {
        utf8 = fromEnvironment;
    }
    std::string gbk;
    // A password GBK cannot hold is used as its bytes.
    return text::Utf8ToGbk(utf8, gbk) ? gbk : utf8;
}

bool IsReadableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    if (!IsReadableFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            error = "cannot write " + path;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace kelvane::ocr
