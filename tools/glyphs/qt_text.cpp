#include "qt_text.h"

#include "text/gbk.h"

namespace kelvane::studio {

std::optional<std::string> ToGbk(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::string gbk;
    if (!text::Utf8ToGbk(std::string_view(utf8.constData(), utf8.size()), gbk)) return std::nullopt;
    return gbk;
}

QString FromGbk(std::string_view gbk) {
    std::string whole;
    if (text::GbkToUtf8(gbk, whole)) return QString::fromStdString(whole);
    QString out;
    for (std::size_t pos = 0; pos < gbk.size();) {
        const std::size_t length = text::CharLength(gbk, pos);
        std::string utf8;
        out += text::GbkToUtf8(gbk.substr(pos, length), utf8)
                   ? QString::fromStdString(utf8)
                   : QString(QChar::ReplacementCharacter);
        pos += length;
    }
    return out;
}

std::string PasswordBytes(const QString& password) {
    if (auto gbk = ToGbk(password)) return *gbk;
    return password.toStdString();
}

}  // namespace kelvane::studio
