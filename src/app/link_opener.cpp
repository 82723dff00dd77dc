#include "app/link_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "store/startup_duties.h"
#include "text/gbk.h"

namespace kelvane::app {

bool OpenWebLink(const std::string& link) {
    if (!store::IsWebLink(link)) return false;
    const QUrl url(QString::fromStdString(text::Utf8(link)), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace kelvane::app
