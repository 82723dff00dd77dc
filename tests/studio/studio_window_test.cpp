// The studio window in the test program itself: what it reads in the
// rectangle follows the book as samples are added and the colour
// specification as it is edited.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "glyphs/dictionary_file.h"
#include "glyphs/painted_text.h"
#include "label/painted_shop.h"
#include "name_proposer.h"
#include "picture_view.h"
#include "studio/sample_picture.h"
#include "studio_window.h"
#include "text/gbk.h"
#include "tools/tool_files.h"
#include "tools/tool_process.h"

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

    // Two characters of one width swapped cut as well, but the book now
    // speaks against them: the preview says so and nothing can be added.
    text->setText(QStringLiteral("星游河侠"));
    Settle();
    EXPECT_NE(cutStatus->text().indexOf(QStringLiteral("the dictionary")), -1)
        << cutStatus->text().toStdString();
    EXPECT_FALSE(add->isEnabled());
    text->setText(QString::fromStdString(sample.text));
    Settle();
    EXPECT_TRUE(add->isEnabled());

    // Above the gold's grey nothing is foreground: nothing to read or cut.
    colour->setEditText(QStringLiteral("#250"));
    Settle();
    EXPECT_EQ(read->text(), "(nothing)");
    EXPECT_FALSE(add->isEnabled());
    colour->setEditText(QStringLiteral("#121"));
    Settle();
    EXPECT_EQ(read->text(), "星河游侠");
}

// The overlay's places and texts, offered on a whole screenshot: the picture
// fits the window, a place outlines its rectangle with its colour and scrolls
// there, and the texts of a run folder are choices marked until the
// dictionary holds their characters.
TEST(GlyphStudioWindow, OffersThePlacesAndTextsTheOverlayReads) {
    OffscreenApplication();
    TempFolder folder;
    for (const char* name : {"hero/星河游侠.png", "hero/赤焰.png", "equipment/铁剑.png"}) {
        std::filesystem::create_directories(std::filesystem::path(folder.Path(name)).parent_path());
        WriteBytes(folder.Path(name), "picture");
    }
    PaintedPicture screen(1920, 1080);
    screen.Plate(410, 960, 600, 1060, 60, 40);
    screen.Text({"星河游侠", 420, 990});
    screen.Save(folder.Path("screen.png"));

    studio::StudioWindow window;
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(window.OpenPicture(QString::fromStdString(folder.Path("screen.png"))));
    window.SetNamesFolder(QString::fromStdString(folder.Path("")));
    Settle();
    auto* view = window.findChild<studio::PictureView*>();
    auto* pictureArea = Control<QScrollArea>(window, "pictureArea");
    auto* regions = Control<QComboBox>(window, "regionChoice");
    auto* zoom = Control<QComboBox>(window, "zoomChoice");
    auto* rect = Control<QLineEdit>(window, "rectEdit");
    auto* colour = Control<QComboBox>(window, "colourEdit");
    auto* texts = Control<QComboBox>(window, "textChoice");
    auto* text = Control<QLineEdit>(window, "textEdit");
    auto* names = Control<QLabel>(window, "namesStatus");
    auto* variants = Control<QLabel>(window, "variantsLabel");
    ASSERT_TRUE(view && pictureArea && regions && zoom && rect && colour && texts && text &&
                names && variants);

    // Whole in the window, not at its top-left corner at 1:1.
    EXPECT_LT(view->Scale(), 1.0);
    EXPECT_LE(view->WidgetRect(QRect(0, 0, 1920, 1080)).right(), pictureArea->viewport()->width());

    struct Place {
        int index;
        const char* rect;
        const char* colour;
    };
    for (const Place& place :
         {Place{2, "440,1045,1919,1079", "#189"}, Place{3, "240,530,800,900", "#123"},
          Place{1, "400,900,1500,1079", "#121"}}) {
        regions->activated(place.index);
        Settle();
        EXPECT_EQ(rect->text(), place.rect);
        EXPECT_EQ(colour->currentText(), place.colour);
        EXPECT_EQ(zoom->currentIndex(), 1) << "the place is shown at 1:1";
    }
    EXPECT_GT(pictureArea->verticalScrollBar()->value(), 500) << "not scrolled to the shop";

    QStringList offered;
    for (int i = 0; i < texts->count(); ++i) offered << texts->itemText(i);
    EXPECT_EQ(offered, QStringList({"星河游侠", "赤焰", "铁剑", "3级", "4级", "5级", "6级", "7级",
                                    "8级", "9级"}));
    EXPECT_EQ(names->text().left(names->text().indexOf(':')), "not read yet, 10 of 10");
    texts->completer()->setCompletionPrefix(QStringLiteral("焰"));
    EXPECT_EQ(texts->completer()->completionCount(), 1);

    rect->clear();
    QTest::keyClicks(rect, QStringLiteral("410,960,600,1060"));
    texts->setCurrentIndex(0);
    EXPECT_EQ(text->text(), "星河游侠");
    EXPECT_EQ(variants->text(), "星 0 · 河 0 · 游 0 · 侠 0");
    Settle();
    Control<QPushButton>(window, "addButton")->click();
    Settle();
    EXPECT_EQ(Control<QLabel>(window, "cutStatus")->text().toStdString(),
              "learned 4 glyphs (4 new, 0 known) for 星河游侠");
    EXPECT_EQ(variants->text(), "星 1 · 河 1 · 游 1 · 侠 1");
    EXPECT_TRUE(names->text().startsWith("not read yet, 9 of 10: 赤焰, 铁剑, 3级"))
        << names->text().toStdString();
    EXPECT_FALSE(texts->itemData(0, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(texts->itemData(1, Qt::ForegroundRole).isValid());
}

// Label this picture: every name proposed at once, nothing learned until it
// is accepted; a dropped name teaches nothing, a corrected one its new name,
// and one key accepts the rest.
TEST(GlyphStudioWindow, LabelsThePictureAndLearnsOnlyWhatIsAccepted) {
    if (!studio::NameProposer::Available()) GTEST_SKIP() << "labelling is not in this build";
    OffscreenApplication();
    TempFolder folder;
    for (const char* hero : {"雪狼", "烈阳女皇", "紫霞仙子", "赤焰", "青岚", "白狐", "石卫"}) {
        std::filesystem::create_directories(folder.Path("run/hero"));
        WriteBytes(folder.Path("run/hero/" + std::string(hero) + ".png"), "picture");
    }
    const PaintedShop shop = PaintShop({"雪狼", "烈阳女皇", "", "紫霞仙子", "赤焰"}, 0, "", 1);
    shop.picture.Save(folder.Path("shop.png"));

    studio::StudioWindow window;
    window.show();
    ASSERT_TRUE(window.OpenPicture(QString::fromStdString(folder.Path("shop.png"))));
    window.SetNamesFolder(QString::fromStdString(folder.Path("run")));
    Control<QPushButton>(window, "labelButton")->click();
    Settle();
    auto* table = Control<QTableWidget>(window, "labelTable");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 4) << "one line per name, none for the sold card";
    EXPECT_TRUE(window.dictionary().book().VariantCounts().empty()) << "learned before accepted";

    const auto& proposals = window.findChild<studio::LabelList*>()->proposals();
    auto nameCell = [&](int row) { return qobject_cast<QComboBox*>(table->cellWidget(row, 0)); };
    auto rowOf = [&](const char* name) {
        for (std::size_t row = 0; row < proposals.size(); ++row) {
            const ShopText* text = shop.TextAt(proposals[row].box);
            if (text && text->utf8 == name) return static_cast<int>(row);
        }
        return -1;
    };
    // Whatever was proposed, each named row names its own line.
    for (const studio::ProposedName& proposal : proposals) {
        ASSERT_NE(shop.TextAt(proposal.box), nullptr);
        if (!proposal.name.isEmpty()) {
            EXPECT_EQ(proposal.name.toStdString(), shop.TextAt(proposal.box)->utf8);
        }
    }

    table->setCurrentCell(rowOf("雪狼"), 1);
    Control<QPushButton>(window, "dropLabelButton")->click();
    ASSERT_EQ(table->rowCount(), 3);
    nameCell(rowOf("赤焰"))
        ->setEditText(QStringLiteral("赤焰"));  // a correction, or a confirmation
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                    Qt::Key_Return, Qt::ControlModifier);
    Settle();
    // Only lines left without a name stay.
    for (int row = 0; row < table->rowCount(); ++row) EXPECT_EQ(nameCell(row)->currentText(), "");

    const auto& variants = window.dictionary().book().VariantCounts();
    for (const char* learned : {"烈", "赤", "焰"}) {
        EXPECT_EQ(variants.count(text::Gbk(learned)), 1u) << learned;
    }
    for (const char* dropped : {"雪", "狼"})
        EXPECT_EQ(variants.count(text::Gbk(dropped)), 0u) << dropped;
}

// Save puts what the studio learned into the file as it is then: glyphs
// kelvane-ocr learn added after the studio opened it stay.
TEST(GlyphStudioWindow, ASaveKeepsWhatALearnAddedMeanwhile) {
    OffscreenApplication();
    TempFolder folder;
    const SamplePicture sample = PaintSamplePicture();
    ASSERT_TRUE(sample.image.save(QString::fromStdString(folder.Path("shop.png")), "PNG"));
    PaintedPicture other(160, 40);
    other.Text({"铁剑", 10, 8});
    other.Save(folder.Path("other.png"));
    const std::string dictionary = folder.Path("pzzk.txt");

    studio::StudioWindow window;
    window.dictionary().setPassword(QStringLiteral("pw12345678ab"));
    ASSERT_TRUE(window.dictionary().Open(QString::fromStdString(dictionary)));
    ASSERT_TRUE(window.OpenPicture(QString::fromStdString(folder.Path("shop.png"))));
    const QRect area = sample.textArea;
    Control<QLineEdit>(window, "rectEdit")->setText(QString());
    QTest::keyClicks(Control<QLineEdit>(window, "rectEdit"), QStringLiteral("%1,%2,%3,%4")
                                                                 .arg(area.left())
                                                                 .arg(area.top())
                                                                 .arg(area.right())
                                                                 .arg(area.bottom()));
    Control<QLineEdit>(window, "textEdit")->setText(QString::fromStdString(sample.text));
    Settle();
    Control<QPushButton>(window, "addButton")->click();
    Settle();

    const ToolResult learned =
        RunOcr({"learn", "--dict", dictionary, "--password", "pw12345678ab", "--colour", "#121",
                "--text", "铁剑", folder.Path("other.png")});
    ASSERT_EQ(learned.exitCode, 0) << learned.err;
    ASSERT_TRUE(window.dictionary().Save());

    glyphs::DictionaryFile saved;
    std::string error;
    ASSERT_TRUE(glyphs::OpenDictionaryFile(dictionary, "pw12345678ab", saved, error)) << error;
    for (const char* character : {"星", "河", "游", "侠", "铁", "剑"}) {
        EXPECT_EQ(saved.book.VariantCounts().count(text::Gbk(character)), 1u) << character;
    }
    EXPECT_EQ(window.dictionary().book().EntryCount(), saved.book.EntryCount());
}

}  // namespace
}  // namespace kelvane::testing
