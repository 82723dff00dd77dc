// Only web links are handed to the desktop; anything that could run or open
// something local is refused before it gets there.
#include <gtest/gtest.h>

#include "app/link_opener.h"
#include "text/gbk.h"
#include "ui/qt_app.h"

namespace kelvane::testing {
namespace {

TEST(OpenWebLink, RefusesEverythingButWebLinks) {
    TestApplication();
    const char* refused[] = {"",
                             "file:///etc/passwd",
                             "javascript:alert(1)",
                             "/usr/bin/xterm",
                             "ftp://example.org/a",
                             "http://",
                             "https:///path-without-host",
                             "http://exa mple.org/",
                             "http://example.org/\n--option"};
    for (const char* link : refused) EXPECT_FALSE(app::OpenWebLink(text::Gbk(link))) << link;
}

}  // namespace
}  // namespace kelvane::testing
