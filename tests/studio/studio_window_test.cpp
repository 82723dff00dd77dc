// The studio window in the test program itself: what it reads in the
// rectangle follows the book as samples are added and the colour
// specification as it is edited.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "studio/sample_picture.h"
#include "studio_window.h"
#include "tools/tool_files.h"

namespace kelvane::testing {
namespace {

template <typename Widget>
Widget* Control(QWidget& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Lets the window's deferred refresh run.
void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

int PixelsOf(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
    return count;
}

TEST(GlyphStudioWindow, ReadsTheRectangleWithTheBookAsItGrowsAndWithTheColourGiven) {
    OffscreenApplication();
    TempFolder folder;
    const SamplePicture sample = PaintSamplePicture();
    const std::string picture = folder.Path("shop.png");
    ASSERT_TRUE(sample.image.save(QString::fromStdString(picture), "PNG"));

    studio::StudioWindow window;
    ASSERT_TRUE(window.OpenPicture(QString::fromStdString(picture)));
    auto* rect = Control<QLineEdit>(window, "rectEdit");
    auto* colour = Control<QComboBox>(window, "colourEdit");
    auto* text = Control<QLineEdit>(window, "textEdit");
    auto* add = Control<QPushButton>(window, "addButton");
    auto* cutStatus = Control<QLabel>(window, "cutStatus");
    auto* preview = Control<QLabel>(window, "previewLabel");
    auto* read = Control<QLabel>(window, "readLabel");
    ASSERT_TRUE(rect && colour && text && add && cutStatus && preview && read);

    // Corners typed the other way round name the same rectangle.
    const QRect area = sample.textArea;
    QTest::keyClicks(rect, QStringLiteral("%1,%2,%3,%4")
                               .arg(area.right())
                               .arg(area.bottom())
                               .arg(area.left())
                               .arg(area.top()));
    text->setText(QString::fromStdString(sample.text));
    Settle();
    EXPECT_EQ(cutStatus->text(), "cut into 4 glyphs");
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(read->text(), "(nothing)");
    const QImage shown = preview->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.width(), area.width() * 4);
    EXPECT_GT(PixelsOf(shown, qRgb(255, 70, 70)), 0) << "no glyph box drawn";

    add->click();
    Settle();
    EXPECT_EQ(cutStatus->text(), "learned 4 glyphs (4 new, 0 known) for 星河游侠");
    EXPECT_EQ(read->text(), "星河游侠");

    // Above the gold's grey nothing is foreground: nothing to read or cut.
    colour->setEditText(QStringLiteral("#250"));
    Settle();
    EXPECT_EQ(read->text(), "(nothing)");
    EXPECT_FALSE(add->isEnabled());
    colour->setEditText(QStringLiteral("#121"));
    Settle();
    EXPECT_EQ(read->text(), "星河游侠");
}

}  // namespace
}  // namespace kelvane::testing
