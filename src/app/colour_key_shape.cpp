#include "app/colour_key_shape.h"

#include <QChildEvent>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kelvane::app {

namespace {

// Grabbed pixels carry alpha, so the key is compared as opaque magenta.
QImage ShapeImage(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32)
        .createMaskFromColor(kColourKey, Qt::MaskInColor);
}

}  // namespace

QBitmap ShapeFromPicture(const QImage& picture) {
    return QBitmap::fromImage(ShapeImage(picture));
}

ColourKeyShape::ColourKeyShape(QWidget* window) : QObject(window), window_(window) {
    Watch(window_);
}

void ColourKeyShape::Watch(QObject* object) {
    if (!object->isWidgetType()) return;
    object->installEventFilter(this);
    for (QObject* child : object->children()) Watch(child);
}

bool ColourKeyShape::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) Watch(child);
            Schedule();
            break;
        }
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (!grabbing_) Schedule();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
            if (!grabbing_ && (watched == window_ || static_cast<QWidget*>(watched)->isVisible()))
                Schedule();
            break;
        default:
            break;
    }
    return false;
}

void ColourKeyShape::Schedule() {
    if (pending_ || grabbing_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        UpdateNow();
    });
}

void ColourKeyShape::UpdateNow() {
    grabbing_ = true;
    const QImage picture = window_->grab().toImage();
    grabbing_ = false;
    QImage shape = ShapeImage(picture);
    if (shape == lastShape_) return;
    lastShape_ = shape;
    window_->setMask(QBitmap::fromImage(lastShape_));
    ++shapesSet_;
}

}  // namespace kelvane::app
