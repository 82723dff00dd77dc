// UTF-8 <-> GBK through iconv (glibc's GBK table).
#include <iconv.h>

#include <cerrno>
#include <memory>

#include "text/gbk.h"

namespace kelvane::text {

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

}  // namespace kelvane::text
