#include "studio_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/colour.h"
#include "features/text_regions.h"
#include "glyphs/glyph_agreement.h"
#include "glyphs/glyph_cut.h"
#include "lineup/lineup.h"
#include "ocr/picture_source.h"
#include "platform/files.h"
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

// The places the overlay reads, in the order of the region choice (after its
// first item, which names none).
struct RegionChoice {
    const char* label;
    features::TextRegion region;
};
const RegionChoice kRegions[] = {
    {QT_TRANSLATE_NOOP("StudioWindow", "Shop names"), features::kShopNames},
    {QT_TRANSLATE_NOOP("StudioWindow", "Level band"), features::kLevelBand},
    {QT_TRANSLATE_NOOP("StudioWindow", "Item name"), features::kItemName},
};

// A region as the screen kit resolves it on a picture: an x2 or y2 before
// x1 or y1, or past the picture, reaches to its last column or row.
glyphs::Area Resolve(const features::TextRegion& region, const engine::CaptureBuffer& picture) {
    const int x2 =
        region.x2 < region.x1 || region.x2 >= picture.width ? picture.width - 1 : region.x2;
    const int y2 =
        region.y2 < region.y1 || region.y2 >= picture.height ? picture.height - 1 : region.y2;
    return {region.x1, region.y1, x2, y2};
}

// Zoom choices: 0 fits the picture into the window.
constexpr double kZooms[] = {0, 1, 2, 4};

// The levels the shop's odds read.
QStringList LevelTexts() {
    QStringList levels;
    for (int level = 3; level <= 9; ++level) levels << QStringLiteral("%1级").arg(level);
    return levels;
}

}  // namespace

StudioWindow::StudioWindow(QWidget* parent) : QWidget(parent) {
    dictionary_ = new DictionaryBox;
    auto* side = new QVBoxLayout;
    side->addWidget(BuildSampleBox());
    labelList_ = new LabelList;
    labelList_->hide();
    side->addWidget(labelList_);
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
    connect(dictionary_, &DictionaryBox::bookChanged, this, [this] {
        MarkChoices();
        ShowVariants();
        ScheduleRefresh(false, true);
    });
    connect(dictionary_, &DictionaryBox::stateChanged, this, [this] {
        UpdateTitle();
        const QString path = dictionary_->path();
        if (!namesFolderChosen_ && !path.isEmpty()) LoadChoices(QFileInfo(path).absolutePath());
    });
    connect(labelList_, &LabelList::acceptRequested, this, &StudioWindow::AcceptLabels);
    connect(labelList_, &LabelList::rowChosen, this, &StudioWindow::ShowLabel);
    connect(labelList_, &LabelList::changed, this, &StudioWindow::ShowLabelMarks);
    LoadChoices(QString());
    UpdateTitle();
    ScheduleRefresh(true, true);
}

QWidget* StudioWindow::BuildPictureSide() {
    auto* open = new QPushButton(tr("&Open picture…"));
    open->setObjectName(QStringLiteral("openPictureButton"));
    auto* grab = new QPushButton(tr("&Grab screen"));
    grab->setObjectName(QStringLiteral("grabButton"));
    labelButton_ = new QPushButton(tr("&Label this picture"));
    labelButton_->setObjectName(QStringLiteral("labelButton"));
    labelButton_->setToolTip(
        NameProposer::Available()
            ? tr("Proposes a name of the run folder for every line of text the overlay reads")
            : tr("Labelling needs the Linux build"));
    labelButton_->setEnabled(NameProposer::Available());
    pictureStatus_ = new QLabel;
    pictureStatus_->setObjectName(QStringLiteral("pictureStatus"));

    view_ = new PictureView;
    pictureArea_ = new QScrollArea;
    pictureArea_->setObjectName(QStringLiteral("pictureArea"));
    pictureArea_->setWidget(view_);
    pictureArea_->setWidgetResizable(true);  // fitted until a zoom is chosen
    pictureArea_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    zoomChoice_ = new QComboBox;
    zoomChoice_->setObjectName(QStringLiteral("zoomChoice"));
    zoomChoice_->addItems(
        {tr("Fit"), QStringLiteral("100%"), QStringLiteral("200%"), QStringLiteral("400%")});
    regionChoice_ = new QComboBox;
    regionChoice_->setObjectName(QStringLiteral("regionChoice"));
    regionChoice_->addItem(tr("Go to…"));
    for (const RegionChoice& choice : kRegions) {
        regionChoice_->addItem(
            tr("%1 (%2)").arg(tr(choice.label), QString::fromLatin1(choice.region.colour)));
    }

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
    buttons->addWidget(zoomChoice_);
    buttons->addWidget(regionChoice_);
    buttons->addWidget(labelButton_);
    buttons->addWidget(pictureStatus_, 1);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(pictureArea_, 3);
    layout->addWidget(new QLabel(tr("The rectangle as recognition sees it, with the cut:")));
    layout->addWidget(previewArea, 1);
    auto* widget = new QWidget;
    widget->setLayout(layout);

    connect(open, &QPushButton::clicked, this, &StudioWindow::ChoosePicture);
    connect(grab, &QPushButton::clicked, this, &StudioWindow::GrabScreen);
    connect(labelButton_, &QPushButton::clicked, this, &StudioWindow::LabelPicture);
    connect(view_, &PictureView::areaDragged, this, &StudioWindow::AreaDragged);
    connect(zoomChoice_, &QComboBox::currentIndexChanged, this, &StudioWindow::ChooseZoom);
    connect(regionChoice_, &QComboBox::activated, this, &StudioWindow::ChooseRegion);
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
    // The texts the overlay looks for, to choose from; any other may be typed.
    textChoice_ = new QComboBox;
    textChoice_->setObjectName(QStringLiteral("textChoice"));
    textChoice_->setEditable(true);
    textChoice_->setInsertPolicy(QComboBox::NoInsert);
    textChoice_->setMaxVisibleItems(20);
    textEdit_ = textChoice_->lineEdit();
    textEdit_->setObjectName(QStringLiteral("textEdit"));
    textEdit_->setPlaceholderText(tr("the text the rectangle shows"));
    auto* completer = new QCompleter(textChoice_->model(), textChoice_);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    textChoice_->setCompleter(completer);
    auto* namesFolder = new QPushButton(tr("&Names from…"));
    namesFolder->setObjectName(QStringLiteral("namesFolderButton"));
    namesFolder->setToolTip(tr("A run folder: hero/*.png and equipment/*.png name the texts"));
    variantsLabel_ = new QLabel;
    variantsLabel_->setObjectName(QStringLiteral("variantsLabel"));
    variantsLabel_->setWordWrap(true);
    namesStatus_ = new QLabel;
    namesStatus_->setObjectName(QStringLiteral("namesStatus"));
    namesStatus_->setWordWrap(true);
    namesStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(textChoice_, 1);
    textRow->addWidget(namesFolder);
    auto* textLabel = new QLabel(tr("&Text:"));
    textLabel->setBuddy(textChoice_);
    form->addRow(textLabel, textRow);
    form->addRow(tr("Variants:"), variantsLabel_);
    form->addRow(namesStatus_);
    form->addRow(QString(), addButton_);
    form->addRow(cutStatus_);
    form->addRow(tr("Reads now:"), readLabel_);
    auto* box = new QGroupBox(tr("Sample"));
    box->setLayout(form);

    connect(rectEdit_, &QLineEdit::textEdited, this, &StudioWindow::AreaTyped);
    connect(colourEdit_, &QComboBox::currentTextChanged, this,
            [this] { ScheduleRefresh(true, true); });
    connect(invertBox_, &QCheckBox::toggled, this, [this] { ScheduleRefresh(true, true); });
    connect(textEdit_, &QLineEdit::textChanged, this, [this] {
        ShowVariants();
        ScheduleRefresh(true, false);
    });
    connect(namesFolder, &QPushButton::clicked, this, &StudioWindow::ChooseNamesFolder);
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
    // Proposals belong to the picture they were made for.
    labelList_->SetProposals({}, {});
    labelList_->hide();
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
        error = tr("the colour description holds characters GBK cannot hold");
    } else if (colour->empty()) {
        error = tr("give a colour description");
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

void StudioWindow::SetNamesFolder(const QString& folder) {
    namesFolderChosen_ = true;
    LoadChoices(folder);
}

void StudioWindow::ChooseNamesFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Run folder with hero/ and equipment/"), namesFolder_);
    if (!folder.isEmpty()) SetNamesFolder(folder);
}

void StudioWindow::LoadChoices(const QString& folder) {
    if (!folder.isEmpty() && folder == namesFolder_ && textChoice_->count() > 0) return;
    namesFolder_ = folder;
    QStringList texts;
    if (!folder.isEmpty()) {
        const std::filesystem::path run = platform::PathFromUtf8(folder.toStdString());
        for (const lineup::PictureFolder pictures :
             {lineup::PictureFolder::kHero, lineup::PictureFolder::kEquipment}) {
            QStringList names;
            for (const std::string& name : lineup::ListPictureNames(run, pictures)) {
                // A file name with a control character is no text of the game.
                if (!glyphs::HoldsControlCharacter(name)) names << FromGbk(name);
            }
            names.sort();
            texts << names;
        }
    }
    texts << LevelTexts();
    // Keeps what is typed: the list changes, the text does not.
    const QString typed = textEdit_->text();
    const QSignalBlocker blocker(textChoice_);
    textChoice_->clear();
    textChoice_->addItems(texts);
    textChoice_->setCurrentIndex(-1);
    textEdit_->setText(typed);
    MarkChoices();
}

void StudioWindow::MarkChoices() {
    const auto& variants = dictionary_->book().VariantCounts();
    QStringList unread;
    for (int i = 0; i < textChoice_->count(); ++i) {
        const QString name = textChoice_->itemText(i);
        QStringList missing;
        if (const auto gbk = ToGbk(name)) {
            for (const std::string& character : glyphs::SplitCharacters(*gbk)) {
                if (variants.find(character) == variants.end()) missing << FromGbk(character);
            }
        }
        missing.removeDuplicates();
        const bool read = missing.isEmpty();
        textChoice_->setItemData(i, read ? QVariant() : QVariant(QColor(170, 30, 30)),
                                 Qt::ForegroundRole);
        textChoice_->setItemData(
            i, read ? QVariant() : QVariant(tr("no glyph yet for %1").arg(missing.join(' '))),
            Qt::ToolTipRole);
        if (!read) unread << name;
    }
    if (unread.isEmpty()) {
        ShowStatus(namesStatus_, textChoice_->count() == 0
                                     ? QString()
                                     : tr("every text of the list has its glyphs"));
        return;
    }
    constexpr int kShown = 8;
    QString shown = QStringList(unread.mid(0, kShown)).join(QStringLiteral(", "));
    if (unread.size() > kShown) shown += QStringLiteral(", …");
    ShowStatus(
        namesStatus_,
        tr("not read yet, %1 of %2: %3").arg(unread.size()).arg(textChoice_->count()).arg(shown));
}

void StudioWindow::ShowVariants() {
    const auto text = ToGbk(textEdit_->text());
    if (!text) {
        variantsLabel_->clear();
        return;
    }
    const auto& variants = dictionary_->book().VariantCounts();
    QStringList parts;
    std::vector<std::string> seen;
    for (const std::string& character : glyphs::SplitCharacters(*text)) {
        if (std::find(seen.begin(), seen.end(), character) != seen.end()) continue;
        seen.push_back(character);
        const auto held = variants.find(character);
        parts << QStringLiteral("%1 %2")
                     .arg(FromGbk(character))
                     .arg(held == variants.end() ? 0 : held->second);
    }
    variantsLabel_->setText(parts.join(QStringLiteral(" · ")));
}

void StudioWindow::ChooseZoom(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kZooms))) return;
    const double zoom = kZooms[index];
    view_->setZoom(zoom);
    pictureArea_->setWidgetResizable(zoom <= 0);
    if (zoom > 0) view_->resize(view_->sizeHint());
}

void StudioWindow::ChooseRegion(int index) {
    const int region = index - 1;
    if (region < 0 || region >= static_cast<int>(std::size(kRegions)) || picture_.Empty()) return;
    const RegionChoice& choice = kRegions[region];
    const auto area = ClipArea(picture_, Resolve(choice.region, picture_));
    if (!area) return;
    // The text there is small: shown at 1:1 at least, the region in view.
    if (zoomChoice_->currentIndex() == 0) zoomChoice_->setCurrentIndex(1);
    AreaDragged(ToRect(*area));
    view_->setArea(ToRect(*area));
    colourEdit_->setEditText(QString::fromLatin1(choice.region.colour));
    const QRect shown = view_->WidgetRect(ToRect(*area));
    pictureArea_->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + 20,
                                shown.height() / 2 + 20);
    regionChoice_->setCurrentIndex(0);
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
            // What the dictionary holds may speak against the labels.
            const std::string disagreement = glyphs::Disagreement(dictionary_->book(), cut.glyphs);
            if (disagreement.empty()) {
                ShowStatus(cutStatus_, tr("cut into %1").arg(GlyphCount(cut.glyphs.size())));
                addButton_->setEnabled(true);
            } else {
                ShowStatus(cutStatus_, QString::fromStdString(disagreement));
            }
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
    std::string refusal;
    const glyphs::GlyphBook::Added added =
        dictionary_->Add({textEdit_->text().trimmed().toStdString(), cut.glyphs}, refusal);
    if (!refusal.empty()) {
        ReportStatus(cutStatus_, QString::fromStdString(refusal));
        return;
    }
    QString line = tr("learned %1 (%2 new, %3 known) for %4")
                       .arg(GlyphCount(cut.glyphs.size()))
                       .arg(added.added)
                       .arg(added.known)
                       .arg(textEdit_->text().trimmed());
    const int unusable = static_cast<int>(cut.glyphs.size()) - added.added - added.known;
    if (unusable > 0) line += tr("; %1 could not be entries").arg(unusable);
    ReportStatus(cutStatus_, line);
}

void StudioWindow::LabelPicture() {
    if (picture_.Empty()) {
        ReportStatus(pictureStatus_, tr("open a picture to label first"));
        return;
    }
    QStringList names;
    for (int i = 0; i < textChoice_->count(); ++i) names << textChoice_->itemText(i);
    std::vector<ProposedName> proposals;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool proposed = proposer_.Propose(picture_, namesFolder_, names, proposals, error);
    QApplication::restoreOverrideCursor();
    if (!proposed) {
        ReportStatus(pictureStatus_, error);
        return;
    }
    labelList_->SetProposals(std::move(proposals), names);
    labelList_->show();
}

void StudioWindow::AcceptLabels(const std::vector<int>& rows) {
    std::size_t glyphCount = 0;
    glyphs::GlyphBook::Added total;
    std::vector<int> done;
    QStringList failed;
    for (const int row : rows) {
        const ProposedName& proposal = labelList_->proposals()[static_cast<std::size_t>(row)];
        const QString name = labelList_->NameAt(row);
        const auto colour = ToGbk(proposal.colour);
        const auto text = ToGbk(name);
        if (name.isEmpty() || !colour || !text) {
            failed << tr("%1: no name").arg(proposal.place);
            continue;
        }
        glyphs::SampleCut cut = glyphs::CutSample(picture_, proposal.box, *colour, 0, *text);
        std::string refusal = cut.error;
        glyphs::GlyphBook::Added added;
        if (cut.Ok()) added = dictionary_->Add({name.toStdString(), cut.glyphs}, refusal);
        if (!refusal.empty()) {
            failed << tr("%1: %2").arg(name, QString::fromStdString(refusal));
            continue;
        }
        glyphCount += cut.glyphs.size();
        total.added += added.added;
        total.known += added.known;
        done.push_back(row);
    }
    if (!done.empty()) {
        ReportStatus(cutStatus_, tr("learned %1 (%2 new, %3 known) from %4 accepted names")
                                     .arg(GlyphCount(glyphCount))
                                     .arg(total.added)
                                     .arg(total.known)
                                     .arg(done.size()));
    }
    labelList_->Remove(done);
    labelList_->ShowLine(failed.isEmpty()
                             ? tr("%1 left").arg(labelList_->proposals().size())
                             : tr("not learned: %1").arg(failed.join(QStringLiteral("; "))));
}

void StudioWindow::ShowLabel(int row) {
    if (row < 0 || row >= static_cast<int>(labelList_->proposals().size())) return;
    const ProposedName& proposal = labelList_->proposals()[static_cast<std::size_t>(row)];
    AreaDragged(ToRect(proposal.box));
    view_->setArea(ToRect(proposal.box));
    colourEdit_->setEditText(proposal.colour);
    textEdit_->setText(labelList_->NameAt(row));
}

void StudioWindow::ShowLabelMarks() {
    std::vector<PictureView::Mark> marks;
    const auto& proposals = labelList_->proposals();
    for (std::size_t row = 0; row < proposals.size(); ++row) {
        marks.push_back({ToRect(proposals[row].box), labelList_->NameAt(static_cast<int>(row))});
    }
    view_->setMarks(std::move(marks));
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
