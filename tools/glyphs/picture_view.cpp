#include "picture_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelvane::studio {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::setPicture(QImage picture) {
    picture_ = std::move(picture);
    if (zoom_ > 0) resize(sizeHint());
    updateGeometry();
    update();
}

void PictureView::setArea(std::optional<QRect> area) {
    area_ = area;
    update();
}

void PictureView::setZoom(double zoom) {
    zoom_ = std::max(zoom, 0.0);
    updateGeometry();
    update();
}

double PictureView::Scale() const {
    if (zoom_ > 0 || picture_.isNull()) return zoom_ > 0 ? zoom_ : 1.0;
    const double fit = std::min(static_cast<double>(width()) / picture_.width(),
                                static_cast<double>(height()) / picture_.height());
    return std::clamp(fit, 0.05, 1.0);
}

QRect PictureView::WidgetRect(const QRect& pictureRect) const {
    const double scale = Scale();
    return QRect(QPoint(static_cast<int>(pictureRect.left() * scale),
                        static_cast<int>(pictureRect.top() * scale)),
                 QPoint(static_cast<int>((pictureRect.right() + 1) * scale) - 1,
                        static_cast<int>((pictureRect.bottom() + 1) * scale) - 1));
}

QSize PictureView::sizeHint() const {
    if (picture_.isNull()) return QSize(320, 200);
    // Fitted, the widget takes the room it is given.
    if (zoom_ <= 0) return QSize(320, 200);
    return (QSizeF(picture_.size()) * zoom_).toSize();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    const double scale = Scale();
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1);
        painter.drawImage(QRectF(0, 0, picture_.width() * scale, picture_.height() * scale),
                          picture_);
    }
    for (const Mark& mark : marks_) {
        const QRect frame = WidgetRect(mark.box).adjusted(-1, -1, 1, 1);
        const QColor colour = mark.name.isEmpty() ? QColor(255, 140, 0) : QColor(60, 220, 90);
        painter.setPen(QPen(colour, 1));
        painter.drawRect(frame);
        const QString name = mark.name.isEmpty() ? QStringLiteral("?") : mark.name;
        const QRect text = painter.fontMetrics().boundingRect(name).adjusted(-2, 0, 2, 0);
        const QRect under(frame.left(), frame.top() - text.height() - 1, text.width(),
                          text.height());
        painter.fillRect(under, QColor(0, 0, 0, 190));
        painter.drawText(under, Qt::AlignCenter, name);
    }
    if (!area_) return;
    // The frame lies just outside the rectangle, so it hides none of its pixels.
    const QRect frame = WidgetRect(*area_).adjusted(-1, -1, 1, 1);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(frame);
    painter.setPen(QPen(QColor(0, 230, 255), 1, Qt::DashLine));
    painter.drawRect(frame);
}

void PictureView::setMarks(std::vector<Mark> marks) {
    marks_ = std::move(marks);
    update();
}

QPoint PictureView::PicturePoint(const QPoint& widgetPoint) const {
    const double scale = Scale();
    const int x = static_cast<int>(std::floor(widgetPoint.x() / scale));
    const int y = static_cast<int>(std::floor(widgetPoint.y() / scale));
    return {std::clamp(x, 0, std::max(picture_.width() - 1, 0)),
            std::clamp(y, 0, std::max(picture_.height() - 1, 0))};
}

void PictureView::DragTo(const QPoint& widgetPoint) {
    const QPoint point = PicturePoint(widgetPoint);
    if (!anchor_ || point == *anchor_) return;
    area_ = QRect(*anchor_, point).normalized();
    update();
    Q_EMIT areaDragged(*area_);
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || picture_.isNull()) return;
    anchor_ = PicturePoint(event->position().toPoint());
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) DragTo(event->position().toPoint());
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    DragTo(event->position().toPoint());
    anchor_.reset();
}

}  // namespace kelvane::studio
