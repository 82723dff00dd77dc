#include "app/qt_messages.h"

#include <QMessageBox>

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

void QtMessageService::ShowInformation(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Information, FromGbk(caption), FromGbk(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

}  // namespace kelvane::app
