// The picture at 1:1 with the sample's rectangle on it. Dragging with the
// left button draws a new rectangle; a click without a drag keeps the old one.
// Rectangles are in picture pixels, right and bottom included (QRect's
// two-point form).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

namespace kelvane::studio {

class PictureView : public QWidget {
    Q_OBJECT

  public:
    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(QImage picture);
    // Shows `area` (already clipped); nothing hides the rectangle.
    void setArea(std::optional<QRect> area);

    QSize sizeHint() const override;

  Q_SIGNALS:
    // While dragging and once more on release.
    void areaDragged(const QRect& area);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPoint PicturePoint(const QPoint& widgetPoint) const;
    void DragTo(const QPoint& widgetPoint);

    QImage picture_;
    std::optional<QRect> area_;
    std::optional<QPoint> anchor_;
};

}  // namespace kelvane::studio
