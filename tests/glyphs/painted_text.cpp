#include "glyphs/painted_text.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

// Fontconfig keeps its caches until exit; leaks of ours are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace kelvane::testing {

namespace {

QString PaintFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(kPaintFont));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) throw std::runtime_error("cannot load the test font");
        return families.front();
    }();
    return family;
}

}  // namespace

void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "kelvane-glyphs-test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QGuiApplication(argc, argv);  // kept to the end: Qt's caches outlive main()
    }
}

QFont PaintFont(int pixelSize) {
    EnsureGuiApplication();
    QFont font(PaintFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

PaintedPicture::PaintedPicture(int width, int height)
    : image_(width, height, QImage::Format_RGB32) {
    EnsureGuiApplication();
    QPainter painter(&image_);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor(18, 20, 30));
    gradient.setColorAt(1, QColor(40, 34, 30));
    painter.fillRect(image_.rect(), gradient);
}

void PaintedPicture::Plate(int x1, int y1, int x2, int y2, int topGrey, int bottomGrey) {
    QPainter painter(&image_);
    QLinearGradient gradient(0, y1, 0, y2);
    gradient.setColorAt(0, QColor(topGrey, topGrey, topGrey + 12));
    gradient.setColorAt(1, QColor(bottomGrey, bottomGrey, bottomGrey + 12));
    painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), gradient);
}

std::vector<std::pair<int, int>> PaintedPicture::Text(const PaintedText& text, int pixelSize,
                                                      int spacing) {
    QFont font = PaintFont(pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    if (text.subPixel) font.setHintingPreference(QFont::PreferVerticalHinting);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QString line = QString::fromUtf8(text.utf8.c_str());
    const qreal baseline = text.top + metrics.ascent();
    if (text.shadow) {
        painter.setPen(QColor(8, 8, 8));
        painter.drawText(QPointF(text.x + text.phase + 1, baseline + 1), line);
    }
    painter.setPen(QColor::fromRgb(text.rgb));
    painter.drawText(QPointF(text.x + text.phase, baseline), line);

    std::vector<std::pair<int, int>> advances;
    qreal x = text.x + text.phase;
    for (const QChar c : line) {
        const qreal next = x + metrics.horizontalAdvance(c) + spacing;
        advances.emplace_back(static_cast<int>(std::floor(x)),
                              static_cast<int>(std::floor(next)) - 1);
        x = next;
    }
    return advances;
}

engine::CaptureBuffer PaintedPicture::Capture() const {
    std::vector<std::uint8_t> bgr;
    bgr.reserve(static_cast<std::size_t>(image_.width()) * image_.height() * 3);
    for (int y = 0; y < image_.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < image_.width(); ++x) {
            bgr.push_back(static_cast<std::uint8_t>(qBlue(row[x])));
            bgr.push_back(static_cast<std::uint8_t>(qGreen(row[x])));
            bgr.push_back(static_cast<std::uint8_t>(qRed(row[x])));
        }
    }
    engine::CaptureBuffer picture;
    picture.Hold(std::move(bgr), image_.width(), image_.height());
    return picture;
}

void PaintedPicture::Save(const std::string& path) const {
    if (!image_.save(QString::fromUtf8(path.c_str()), "PNG")) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace kelvane::testing
