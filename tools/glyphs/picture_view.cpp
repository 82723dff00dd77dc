#include "picture_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace kelvane::studio {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::setPicture(QImage picture) {
    picture_ = std::move(picture);
    resize(sizeHint());
    updateGeometry();
    update();
}

void PictureView::setArea(std::optional<QRect> area) {
    area_ = area;
    update();
}

QSize PictureView::sizeHint() const {
    return picture_.isNull() ? QSize(320, 200) : picture_.size();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    painter.drawImage(0, 0, picture_);
    if (!area_) return;
    // The frame lies just outside the rectangle, so it hides none of its pixels.
    const QRect frame = area_->adjusted(-1, -1, 1, 1);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(frame);
    painter.setPen(QPen(QColor(0, 230, 255), 1, Qt::DashLine));
    painter.drawRect(frame);
}

QPoint PictureView::PicturePoint(const QPoint& widgetPoint) const {
    return {std::clamp(widgetPoint.x(), 0, std::max(picture_.width() - 1, 0)),
            std::clamp(widgetPoint.y(), 0, std::max(picture_.height() - 1, 0))};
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
