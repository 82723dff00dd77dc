#include "text/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace kelvane::text {

std::size_t FindAtCharStart(std::string_view text, std::string_view needle) {
    if (text.empty()) return std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
        if (text.compare(pos, needle.size(), needle) == 0) {
            return pos;
        }
    }
    return std::string_view::npos;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        if (!text.empty()) pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.compare(pos, separator.size(), separator) == 0) {
            pieces.emplace_back(text.substr(start, pos - start));
            pos += separator.size();
            start = pos;
        } else {
            pos += CharLength(text, pos);
        }
    }
    if (start < text.size()) pieces.emplace_back(text.substr(start));
    return pieces;
}

namespace {

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};

bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
    out.clear();
    iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1)) return false;
    std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser> cd(raw);

    std::string result;
    result.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        char* outPtr = result.data() + used;
        std::size_t outLeft = result.size() - used;
        std::size_t rc = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        used = result.size() - outLeft;
        if (rc == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                result.resize(result.size() * 2);
                continue;
            }
            return false;  // EILSEQ or EINVAL: not expressible or cut short
        }
    }
    result.resize(used);
    out = std::move(result);
    return true;
}

}  // namespace

bool Utf8ToGbk(std::string_view utf8, std::string& out) { return Convert("GBK", "UTF-8", utf8, out); }
bool GbkToUtf8(std::string_view gbk, std::string& out) { return Convert("UTF-8", "GBK", gbk, out); }

std::string Gbk(std::string_view utf8) {
    std::string out;
    Utf8ToGbk(utf8, out);
    return out;
}

std::string Utf8(std::string_view gbk) {
    std::string out;
    GbkToUtf8(gbk, out);
    return out;
}

}  // namespace kelvane::text
