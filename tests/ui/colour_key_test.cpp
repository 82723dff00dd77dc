// The overlay's shape follows what it draws: magenta is left out, panel
// pictures included, and the shape is brought up to date when controls
// change, not on every turn of the event loop.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QTest>

#include "app/colour_key_shape.h"
#include "app/overlay_window.h"
#include "ui/qt_app.h"

namespace kelvane::testing {
namespace {

// Repaints, then the coalesced shape update that follows them.
void Settle() {
    QTest::qWait(50);
}

TEST(ColourKey, ShapeLeavesOutExactlyMagenta) {
    TestApplication();
    QImage picture(4, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 255));
    picture.setPixel(1, 0, qRgb(254, 0, 255));
    picture.setPixel(2, 0, qRgb(0, 0, 0));
    picture.setPixel(3, 0, qRgb(255, 0, 255));
    const QRegion shape(app::ShapeFromPicture(picture));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_TRUE(shape.contains(QPoint(1, 0)));
    EXPECT_TRUE(shape.contains(QPoint(2, 0)));
    EXPECT_FALSE(shape.contains(QPoint(3, 0)));
}

TEST(ColourKey, OverlayShapeFollowsItsControls) {
    TestApplication();
    app::OverlayWindow overlay;
    ASSERT_NE(overlay.window(), nullptr);
    overlay.ApplyColourKey();
    overlay.window()->show();
    Settle();
    const QRegion loaded = overlay.window()->mask();
    EXPECT_TRUE(loaded.contains(QPoint(100, 10)));     // top bar
    EXPECT_TRUE(loaded.contains(QPoint(650, 10)));     // usage label
    EXPECT_FALSE(loaded.contains(QPoint(1000, 600)));  // background
    EXPECT_FALSE(loaded.contains(QPoint(100, 200)));   // line-up panel, hidden

    const int shapesBefore = overlay.shape()->shapesSet();
    overlay.Control("图片框_阵容推荐")->show();
    Settle();
    EXPECT_EQ(overlay.shape()->shapesSet(), shapesBefore + 1);
    EXPECT_TRUE(overlay.window()->mask().contains(QPoint(100, 200)));

    // A magenta pixel of a panel picture is a hole like the background.
    QPixmap picture(72, 72);
    picture.fill(QColor(255, 0, 255));
    overlay.Control<QLabel>("图片框_主C")->setPixmap(picture);
    Settle();
    const QPoint slotCentre = overlay.Control("图片框_主C")->geometry().center() +
                              overlay.Control("图片框_阵容推荐")->pos();
    EXPECT_FALSE(overlay.window()->mask().contains(slotCentre));

    // Nothing changed: no new shape.
    const int shapesAfter = overlay.shape()->shapesSet();
    overlay.window()->update();
    Settle();
    EXPECT_EQ(overlay.shape()->shapesSet(), shapesAfter);

    overlay.Control("图片框_阵容推荐")->hide();
    Settle();
    EXPECT_FALSE(overlay.window()->mask().contains(QPoint(100, 200)));
}

}  // namespace
}  // namespace kelvane::testing
