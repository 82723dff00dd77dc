// The glyph studio's window: a picture to point at (fitted to the window,
// zoomed on demand, with the places the overlay reads as choices), the sample
// taken from it (rectangle, colour description, text chosen from the texts
// the overlay looks for or typed), the live preview of how that sample
// binarises and cuts, what the dictionary reads there now, how many variants
// it holds of each character, which wanted texts it cannot read yet, the
// names proposed for every line of the picture, and the dictionary itself. The learning is
// src/glyphs'; this only wires it up.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>

#include "dictionary_box.h"
#include "engine/capture_buffer.h"
#include "glyphs/learning.h"
#include "label_list.h"
#include "live_reader.h"
#include "name_proposer.h"
#include "picture_area.h"
#include "picture_view.h"

namespace kelvane::studio {

class StudioWindow : public QWidget {
    Q_OBJECT

  public:
    explicit StudioWindow(QWidget* parent = nullptr);

    // A PNG file; false (and the reason shown) when it cannot be read.
    bool OpenPicture(const QString& path);
    DictionaryBox& dictionary() { return *dictionary_; }
    // Offers the texts the overlay looks for in a run folder: the champion
    // names of hero/*.png, the item names of equipment/*.png and the levels.
    // Until one is chosen, the dictionary's folder.
    void SetNamesFolder(const QString& folder);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* BuildPictureSide();
    QWidget* BuildSampleBox();
    void ChoosePicture();
    void GrabScreen();
    void ShowPicture(const QString& origin);

    void AreaDragged(const QRect& area);
    void AreaTyped(const QString& text);
    // The rectangle clipped to the picture; nothing without either.
    std::optional<glyphs::Area> CurrentArea() const;
    // The colour description and the text in GBK; nothing, with the
    // reason, when they are empty or GBK cannot hold them.
    std::optional<std::string> SampleColour(QString& error) const;
    std::optional<std::string> SampleText(QString& error) const;

    void ChooseNamesFolder();
    void LoadChoices(const QString& folder);
    // Marks the choices whose characters the dictionary does not all hold.
    void MarkChoices();
    void ShowVariants();
    void ChooseRegion(int index);
    void ChooseZoom(int index);

    void ScheduleRefresh(bool sample, bool read);
    void Refresh();
    void RefreshSample();
    void RefreshRead();
    void AddSample();
    void UpdateTitle();

    // "Label this picture": every line of text proposed a name; nothing is
    // learned until a proposal is accepted.
    void LabelPicture();
    void AcceptLabels(const std::vector<int>& rows);
    void ShowLabel(int row);
    void ShowLabelMarks();

    engine::CaptureBuffer picture_;
    std::optional<glyphs::Area> area_;
    LiveReader reader_;
    QTimer refreshTimer_;
    bool sampleStale_ = false;
    bool readStale_ = false;

    QString namesFolder_;
    bool namesFolderChosen_ = false;

    PictureView* view_;
    QScrollArea* pictureArea_;
    QComboBox* zoomChoice_;
    QComboBox* regionChoice_;
    QComboBox* textChoice_;
    QLabel* variantsLabel_;
    QLabel* namesStatus_;
    QLabel* pictureStatus_;
    QLineEdit* rectEdit_;
    QComboBox* colourEdit_;
    QCheckBox* invertBox_;
    QLineEdit* textEdit_;
    QPushButton* addButton_;
    QLabel* cutStatus_;
    QLabel* previewLabel_;
    QLabel* readLabel_;
    DictionaryBox* dictionary_;
    QPushButton* labelButton_;
    LabelList* labelList_;
    NameProposer proposer_;
};

}  // namespace kelvane::studio
