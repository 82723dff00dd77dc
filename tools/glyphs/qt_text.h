// GBK, the program's text, to and from QString at the widgets' edge.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane::studio {

// Nothing when GBK cannot hold the text.
std::optional<std::string> ToGbk(const QString& text);
// Bytes that are no GBK character show as U+FFFD.
QString FromGbk(std::string_view gbk);
// A password as the engine takes it: GBK, or its UTF-8 bytes when GBK
// cannot hold it (as kelvane-ocr takes one).
std::string PasswordBytes(const QString& password);

}  // namespace kelvane::studio
