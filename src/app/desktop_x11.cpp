// The overlay's desktop on X11, through Qt itself.
#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "app/colour_key_shape.h"
#include "app/desktop.h"
#include "app/link_opener.h"
#include "store/startup_duties.h"
#include "text/gbk.h"

namespace kelvane::app {

ColourKeyShape* MakeSeeThrough(QWidget* window) {
    auto* shape = new ColourKeyShape(window);
    shape->UpdateNow();
    return shape;
}

bool DragWithSystem(QWidget*) {
    return false;
}

bool OpenWebLink(const std::string& link) {
    if (!store::IsWebLink(link)) return false;
    const QUrl url(QString::fromStdString(text::Utf8(link)), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace kelvane::app
