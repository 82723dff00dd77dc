#include "app/qt_messages.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "text/gbk.h"

namespace kelvane::app {

std::string MessageCaption() {
    return text::Gbk("信息：");
}

QString FromGbk(const std::string& gbk) {
    return QString::fromStdString(text::Utf8(gbk));
}

std::string ToGbk(const QString& text) {
    return text::Gbk(text.toStdString());
}

void QtMessageService::Prepare() {
    QMessageBox box(QMessageBox::Information, FromGbk(MessageCaption()),
                    QStringLiteral("无法连接服务器，请检查网络后重新打开助手！"), QMessageBox::Ok);
    box.adjustSize();
}

void QtMessageService::ShowInformation(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Information, FromGbk(caption), FromGbk(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The overlay stays above every managed window, so the box goes where
    // no panel of the overlay is ever drawn: centred, just below the middle.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        box.adjustSize();
        const QRect area = screen->geometry();
        box.move(area.x() + (area.width() - box.width()) / 2, area.y() + area.height() * 5 / 9);
    }
    box.exec();
}

}  // namespace kelvane::app
