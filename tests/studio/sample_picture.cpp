#include "studio/sample_picture.h"

#include "glyphs/painted_text.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <cstdlib>

namespace kelvane::testing {

namespace {

constexpr int kPixelSize = 22;

}  // namespace

QApplication& OffscreenApplication() {
    static int argc = 1;
    static char name[] = "kelvane-studio-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's caches outlive main() in a test program.
    static QApplication* application = nullptr;
    if (application == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    return *application;
}

SamplePicture PaintSamplePicture() {
    OffscreenApplication();
    const QFont font = PaintFont(kPixelSize);

    SamplePicture sample;
    sample.text = "星河游侠";
    sample.image = QImage(420, 120, QImage::Format_RGB32);
    QPainter painter(&sample.image);
    QLinearGradient ground(0, 0, sample.image.width(), sample.image.height());
    ground.setColorAt(0, QColor(16, 20, 34));
    ground.setColorAt(1, QColor(52, 36, 60));
    painter.fillRect(sample.image.rect(), ground);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);

    const QString text = QString::fromStdString(sample.text);
    const QPoint baseline(34, 52);
    painter.setPen(QColor(236, 194, 88));
    painter.drawText(baseline, text);
    painter.setPen(QColor(224, 224, 224));
    painter.drawText(QPoint(250, 100), QStringLiteral("金币 58"));
    painter.end();

    const QRect ink = QFontMetrics(font).tightBoundingRect(text).translated(baseline);
    sample.textArea = ink.adjusted(-5, -5, 5, 5);
    return sample;
}

}  // namespace kelvane::testing

// Qt's font and platform caches are still held at exit; leaks of ours are
// the module tests' business.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
