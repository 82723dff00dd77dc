// The picture with the sample's rectangle on it, fitted into the widget
// (never enlarged) or at a zoom. Dragging with the left button draws a new
// rectangle; a click without a drag keeps the old one. Rectangles are in
// picture pixels, right and bottom included (QRect's two-point form),
// whatever the zoom.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace kelvane::studio {

class PictureView : public QWidget {
    Q_OBJECT

  public:
    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(QImage picture);
    // Shows `area` (already clipped); nothing hides the rectangle.
    void setArea(std::optional<QRect> area);
    // Boxes with a name over them (proposed names); an empty name is drawn
    // as a refused box. Nothing hides them.
    struct Mark {
        QRect box;
        QString name;
    };
    void setMarks(std::vector<Mark> marks);

    // A zoom of 0 fits the picture into the widget's size (a screenshot of
    // 1920 x 1080 shows whole); otherwise widget pixels per picture pixel.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    // Widget pixels per picture pixel now.
    double Scale() const;
    // Where a rectangle of the picture lies in the widget.
    QRect WidgetRect(const QRect& pictureRect) const;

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
    double zoom_ = 0;
    std::optional<QRect> area_;
    std::vector<Mark> marks_;
    std::optional<QPoint> anchor_;
};

}  // namespace kelvane::studio
