#include "studio_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "engine/colour.h"
#include "ocr/picture_source.h"
#include "qt_text.h"
#include "sample_preview.h"
#include "status_line.h"

namespace kelvane::studio {

namespace {

// Long enough for the window system to take the studio off the screen
// before the screen is copied.
constexpr int kGrabDelayMs = 400;
constexpr int kSideWidth = 400;

QString GlyphCount(std::size_t count) {
    return count == 1 ? StudioWindow::tr("1 glyph") : StudioWindow::tr("%1 glyphs").arg(count);
}

QString FormatArea(const QRect& area) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(area.left())
        .arg(area.top())
        .arg(area.right())
        .arg(area.bottom());
}

std::optional<glyphs::Area> ParseArea(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    return glyphs::Area{numbers[0], numbers[1], numbers[2], numbers[3]};
}

QRect ToRect(const glyphs::Area& area) {
    return QRect(QPoint(area.x1, area.y1), QPoint(area.x2, area.y2));
}

}  // namespace

StudioWindow::StudioWindow(QWidget* parent) : QWidget(parent) {
    dictionary_ = new DictionaryBox;
    auto* side = new QVBoxLayout;
    side->addWidget(BuildSampleBox());
    side->addWidget(dictionary_);
    side->addStretch(1);
    auto* sideWidget = new QWidget;
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(kSideWidth);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(BuildPictureSide(), 1);
    layout->addWidget(sideWidget);
    resize(1280, 860);

    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &StudioWindow::Refresh);
    connect(dictionary_, &DictionaryBox::bookChanged, this,
            [this] { ScheduleRefresh(false, true); });
    connect(dictionary_, &DictionaryBox::stateChanged, this, &StudioWindow::UpdateTitle);
    UpdateTitle();
    ScheduleRefresh(true, true);
}

QWidget* StudioWindow::BuildPictureSide() {
    auto* open = new QPushButton(tr("&Open picture…"));
    open->setObjectName(QStringLiteral("openPictureButton"));
    auto* grab = new QPushButton(tr("&Grab screen"));
    grab->setObjectName(QStringLiteral("grabButton"));
    pictureStatus_ = new QLabel;
    pictureStatus_->setObjectName(QStringLiteral("pictureStatus"));

    view_ = new PictureView;
    auto* pictureArea = new QScrollArea;
    pictureArea->setWidget(view_);
    pictureArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    previewLabel_ = new QLabel;
    previewLabel_->setObjectName(QStringLiteral("previewLabel"));
    previewLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* previewArea = new QScrollArea;
    previewArea->setWidget(previewLabel_);
    previewArea->setWidgetResizable(true);
    previewArea->setMinimumHeight(200);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(grab);
    buttons->addWidget(pictureStatus_, 1);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(pictureArea, 3);
    layout->addWidget(new QLabel(tr("The rectangle as recognition sees it, with the cut:")));
    layout->addWidget(previewArea, 1);
    auto* widget = new QWidget;
    widget->setLayout(layout);

    connect(open, &QPushButton::clicked, this, &StudioWindow::ChoosePicture);
    connect(grab, &QPushButton::clicked, this, &StudioWindow::GrabScreen);
    connect(view_, &PictureView::areaDragged, this, &StudioWindow::AreaDragged);
    return widget;
}

QWidget* StudioWindow::BuildSampleBox() {
    rectEdit_ = new QLineEdit;
    rectEdit_->setObjectName(QStringLiteral("rectEdit"));
    rectEdit_->setPlaceholderText(tr("X1,Y1,X2,Y2 or drag on the picture"));
    colourEdit_ = new QComboBox;
    colourEdit_->setObjectName(QStringLiteral("colourEdit"));
    colourEdit_->setEditable(true);
    colourEdit_->addItems({QStringLiteral("#121"), QStringLiteral("#189"), QStringLiteral("#123")});
    invertBox_ = new QCheckBox(tr("&Invert (dark text on a light ground)"));
    invertBox_->setObjectName(QStringLiteral("invertBox"));
    textEdit_ = new QLineEdit;
    textEdit_->setObjectName(QStringLiteral("textEdit"));
    textEdit_->setPlaceholderText(tr("the text the rectangle shows"));
    addButton_ = new QPushButton(tr("&Add sample"));
    addButton_->setObjectName(QStringLiteral("addButton"));
    cutStatus_ = new QLabel;
    cutStatus_->setObjectName(QStringLiteral("cutStatus"));
    cutStatus_->setWordWrap(true);
    cutStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readLabel_ = new QLabel;
    readLabel_->setObjectName(QStringLiteral("readLabel"));
    readLabel_->setWordWrap(true);
    readLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont readFont = readLabel_->font();
    readFont.setPointSizeF(readFont.pointSizeF() * 1.5);
    readLabel_->setFont(readFont);

    auto* form = new QFormLayout;
    form->addRow(tr("&Rectangle:"), rectEdit_);
    form->addRow(tr("&Colour:"), colourEdit_);
    form->addRow(QString(), invertBox_);
    form->addRow(tr("&Text:"), textEdit_);
    form->addRow(QString(), addButton_);
    form->addRow(cutStatus_);
    form->addRow(tr("Reads now:"), readLabel_);
    auto* box = new QGroupBox(tr("Sample"));
    box->setLayout(form);

    connect(rectEdit_, &QLineEdit::textEdited, this, &StudioWindow::AreaTyped);
    connect(colourEdit_, &QComboBox::currentTextChanged, this,
            [this] { ScheduleRefresh(true, true); });
    connect(invertBox_, &QCheckBox::toggled, this, [this] { ScheduleRefresh(true, true); });
    connect(textEdit_, &QLineEdit::textChanged, this, [this] { ScheduleRefresh(true, false); });
    connect(textEdit_, &QLineEdit::returnPressed, this, &StudioWindow::AddSample);
    connect(addButton_, &QPushButton::clicked, this, &StudioWindow::AddSample);
    return box;
}

bool StudioWindow::OpenPicture(const QString& path) {
    std::string error;
    if (!ocr::ReadPicture(path.toStdString(), picture_, error)) {
        ReportStatus(pictureStatus_, QString::fromStdString(error));
        return false;
    }
    ShowPicture(QFileInfo(path).fileName());
    return true;
}

void StudioWindow::ChoosePicture() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Open picture"), QString(),
                                                      tr("PNG pictures (*.png)"));
    if (!path.isEmpty()) OpenPicture(path);
}

void StudioWindow::GrabScreen() {
    hide();
    QTimer::singleShot(kGrabDelayMs, this, [this] {
        std::string error;
        const bool grabbed = ocr::GrabScreen(picture_, error);
        show();
        raise();
        activateWindow();
        if (!grabbed) {
            ReportStatus(pictureStatus_, QString::fromStdString(error));
            return;
        }
        ShowPicture(tr("screen"));
    });
}

void StudioWindow::ShowPicture(const QString& origin) {
    view_->setPicture(ToImage(picture_));
    const auto area = CurrentArea();
    view_->setArea(area ? std::optional<QRect>(ToRect(*area)) : std::nullopt);
    ShowStatus(pictureStatus_,
               tr("%1, %2 x %3").arg(origin).arg(picture_.width).arg(picture_.height));
    ScheduleRefresh(true, true);
}

void StudioWindow::AreaDragged(const QRect& area) {
    area_ = glyphs::Area{area.left(), area.top(), area.right(), area.bottom()};
    rectEdit_->setText(FormatArea(area));
    ScheduleRefresh(true, true);
}

void StudioWindow::AreaTyped(const QString& text) {
    const auto typed = ParseArea(text);
    if (!typed) return;
    area_ = typed;
    const auto area = CurrentArea();
    view_->setArea(area ? std::optional<QRect>(ToRect(*area)) : std::nullopt);
    ScheduleRefresh(true, true);
}

std::optional<glyphs::Area> StudioWindow::CurrentArea() const {
    if (picture_.Empty() || !area_) return std::nullopt;
    return ClipArea(picture_, *area_);
}

std::optional<std::string> StudioWindow::SampleColour(QString& error) const {
    auto colour = ToGbk(colourEdit_->currentText().trimmed());
    if (!colour) {
        error = tr("the colour specification holds characters GBK cannot hold");
    } else if (colour->empty()) {
        error = tr("give a colour specification");
        colour.reset();
    }
    return colour;
}

std::optional<std::string> StudioWindow::SampleText(QString& error) const {
    if (textEdit_->text().trimmed().isEmpty()) {
        error = tr("type the text the rectangle shows");
        return std::nullopt;
    }
    auto text = ToGbk(textEdit_->text());
    if (!text) error = tr("the text holds characters GBK cannot hold");
    return text;
}

void StudioWindow::ScheduleRefresh(bool sample, bool read) {
    sampleStale_ = sampleStale_ || sample;
    readStale_ = readStale_ || read;
    // Every mouse move of a drag asks; one refresh per turn of the event loop.
    refreshTimer_.start(0);
}

void StudioWindow::Refresh() {
    if (std::exchange(sampleStale_, false)) RefreshSample();
    if (std::exchange(readStale_, false)) RefreshRead();
}

void StudioWindow::RefreshSample() {
    addButton_->setEnabled(false);
    const auto area = CurrentArea();
    if (!area) {
        previewLabel_->setPixmap(QPixmap());
        previewLabel_->setText(picture_.Empty() ? tr("Open a picture or grab the screen.")
                                                : tr("Drag a rectangle over the text."));
        ShowStatus(cutStatus_, QString());
        return;
    }
    QString error;
    const auto colour = SampleColour(error);
    if (!colour) {
        previewLabel_->setPixmap(QPixmap());
        previewLabel_->setText(QString());
        ShowStatus(cutStatus_, error);
        return;
    }
    const int invert = invertBox_->isChecked() ? 1 : 0;
    engine::CaptureBuffer copy = glyphs::CopyArea(picture_, *area);
    const engine::ForegroundMask mask = engine::Binarize(copy, *colour, invert);
    std::vector<glyphs::GlyphBox> boxes;
    QStringList characters;
    const auto text = SampleText(error);
    if (!text) {
        ShowStatus(cutStatus_, error);
    } else {
        const glyphs::SampleCut cut = glyphs::CutSample(picture_, *area, *colour, invert, *text);
        if (!cut.Ok()) {
            ShowStatus(cutStatus_, QString::fromStdString(cut.error));
        } else {
            for (const glyphs::LearnedGlyph& glyph : cut.glyphs) {
                boxes.push_back({glyph.box.left - cut.area.x1, glyph.box.top - cut.area.y1,
                                 glyph.box.right - cut.area.x1, glyph.box.bottom - cut.area.y1});
                characters << FromGbk(glyph.text);
            }
            ShowStatus(cutStatus_, tr("cut into %1").arg(GlyphCount(cut.glyphs.size())));
            addButton_->setEnabled(true);
        }
    }
    previewLabel_->setPixmap(
        QPixmap::fromImage(RenderPreview(mask, copy.width, copy.height, boxes, characters)));
}

void StudioWindow::RefreshRead() {
    const auto area = CurrentArea();
    QString error;
    const auto colour = SampleColour(error);
    if (!area || !colour) {
        readLabel_->clear();
        return;
    }
    const std::string read = reader_.Read(dictionary_->book(), picture_, *area, *colour,
                                          invertBox_->isChecked() ? 1 : 0);
    readLabel_->setText(read.empty() ? tr("(nothing)") : FromGbk(read));
}

void StudioWindow::AddSample() {
    const auto area = CurrentArea();
    if (!area) return;
    QString error;
    const auto colour = SampleColour(error);
    const auto text = colour ? SampleText(error) : std::nullopt;
    if (!text) {
        ReportStatus(cutStatus_, error);
        return;
    }
    const glyphs::SampleCut cut =
        glyphs::CutSample(picture_, *area, *colour, invertBox_->isChecked() ? 1 : 0, *text);
    if (!cut.Ok()) {
        ReportStatus(cutStatus_, QString::fromStdString(cut.error));
        return;
    }
    const glyphs::GlyphBook::Added added = dictionary_->Add(cut.glyphs);
    QString line = tr("learned %1 (%2 new, %3 known) for %4")
                       .arg(GlyphCount(cut.glyphs.size()))
                       .arg(added.added)
                       .arg(added.known)
                       .arg(textEdit_->text().trimmed());
    const int unusable = static_cast<int>(cut.glyphs.size()) - added.added - added.known;
    if (unusable > 0) line += tr("; %1 could not be entries").arg(unusable);
    ReportStatus(cutStatus_, line);
}

void StudioWindow::UpdateTitle() {
    setWindowTitle(tr("%1[*] — Glyph studio").arg(dictionary_->displayName()));
    setWindowModified(dictionary_->modified());
}

void StudioWindow::closeEvent(QCloseEvent* event) {
    if (!dictionary_->modified()) {
        event->accept();
        return;
    }
    const auto answer = QMessageBox::question(
        this, tr("Glyph studio"), tr("Save the glyphs learned since the last save?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Discard || (answer == QMessageBox::Save && dictionary_->Save())) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace kelvane::studio
