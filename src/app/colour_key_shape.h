// The colour key of the overlay on X11: the window's shape is computed from
// what it draws, so that magenta 0xFF00FF pixels (panel pictures included)
// are not drawn and let the mouse through to the window below.
//
// Computing the shape grabs the whole window (3.5 to 10 ms at 1920 x 1080),
// so it is redone only when a control is shown, hidden, moved, resized or
// repainted, coalesced into one update per turn of the event loop, and the
// window's shape is replaced only when it differs.
#pragma once

#include <QBitmap>
#include <QImage>
#include <QObject>

class QWidget;

namespace kelvane::app {

inline constexpr QRgb kColourKey = 0xFFFF00FF;  // opaque magenta, as grabbed

// Set bits where the picture is not the colour key.
QBitmap ShapeFromPicture(const QImage& picture);

class ColourKeyShape : public QObject {
    Q_OBJECT
  public:
    // Watches `window` and every control under it, now and later.
    explicit ColourKeyShape(QWidget* window);

    // Recomputes the shape at once.
    void UpdateNow();
    // How many times the window's shape was replaced (for tests).
    int shapesSet() const { return shapesSet_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Watch(QObject* object);
    void Schedule();

    QWidget* window_;
    QImage lastShape_;
    bool grabbing_ = false;
    bool pending_ = false;
    int shapesSet_ = 0;
};

}  // namespace kelvane::app
