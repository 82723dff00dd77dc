#include "app/lineup_panel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "app/overlay_window.h"
#include "app/qt_messages.h"
#include "platform/files.h"
#include "text/gbk.h"

namespace kelvane::app {

namespace {

std::string Name(std::string_view utf8) {
    return std::string(utf8);
}

}  // namespace

LineupPanel::LineupPanel(OverlayWindow& overlay, const AppState& state, AppServices& services,
                         std::filesystem::path runDirectory)
    : QObject(&overlay),
      overlay_(overlay),
      state_(state),
      services_(services),
      runDirectory_(std::move(runDirectory)) {
    if (auto* lineups = overlay_.Control<QComboBox>("组合框1"))
        connect(lineups, &QComboBox::activated, this, &LineupPanel::ShowLineup);
    const auto& addSlots = lineup::AddPanelSlots();
    for (std::size_t i = 0; i < addSlots.size(); ++i) {
        if (auto* combo = overlay_.Control<QComboBox>(Name(addSlots[i].comboBox).c_str()))
            connect(combo, &QComboBox::activated, this,
                    [this, i] { Preview(static_cast<int>(i)); });
    }
    QWidget* addPanel = overlay_.Control("外形框_本地阵容");
    auto* saveButton = overlay_.Control<QAbstractButton>("按钮4");
    if (auto* open = overlay_.Control<QAbstractButton>("按钮1")) {
        connect(open, &QAbstractButton::clicked, this, [addPanel, saveButton] {
            if (addPanel) addPanel->show();
            if (saveButton) saveButton->setEnabled(true);
        });
    }
    if (auto* close = overlay_.Control<QAbstractButton>("按钮3"))
        connect(close, &QAbstractButton::clicked, this, [addPanel] {
            if (addPanel) addPanel->hide();
        });
    if (saveButton) connect(saveButton, &QAbstractButton::clicked, this, &LineupPanel::Save);
}

void LineupPanel::SetPicture(QLabel* box, const std::filesystem::path& file) {
    if (!box) return;
    QPixmap picture;
    if (file.empty() || !picture.load(QString::fromStdString(platform::PathToUtf8(file)))) {
        box->clear();
    } else {
        box->setPixmap(picture);
    }
}

void LineupPanel::ShowLineup(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= state_.lineupTexts.size()) return;
    for (const lineup::SlotContent& content :
         lineup::ShowLineup(state_.lineupTexts[index], runDirectory_)) {
        SetPicture(overlay_.Control<QLabel>(Name(content.slot->pictureBox).c_str()),
                   content.picturePath);
        if (auto* label = overlay_.Control<QLabel>(Name(content.slot->label).c_str()))
            label->setText(FromGbk(content.caption));
    }
}

void LineupPanel::Preview(int slot) {
    const auto& addSlots = lineup::AddPanelSlots();
    if (slot < 0 || static_cast<std::size_t>(slot) >= addSlots.size()) return;
    const lineup::AddPanelSlot& s = addSlots[slot];
    auto* combo = overlay_.Control<QComboBox>(Name(s.comboBox).c_str());
    if (!combo) return;
    SetPicture(overlay_.Control<QLabel>(Name(s.pictureBox).c_str()),
               lineup::PicturePath(runDirectory_, s.folder, ToGbk(combo->currentText())));
}

void LineupPanel::Save() {
    const auto* nameEdit = overlay_.Control<QLineEdit>("编辑框2");
    std::string name;
    if (nameEdit && !text::Utf8ToGbk(nameEdit->text().toStdString(), name)) {
        services_.ShowMessage(text::Gbk("写入本地配置失败，阵容名称含有无法保存的字符"));
        return;
    }
    std::array<std::string, 14> values;
    const auto& addSlots = lineup::AddPanelSlots();
    for (std::size_t i = 0; i < addSlots.size(); ++i) {
        if (const auto* combo = overlay_.Control<QComboBox>(Name(addSlots[i].comboBox).c_str()))
            values[i] = ToGbk(combo->currentText());
    }
    const lineup::SaveOutcome outcome = lineup::SaveLocalLineup(runDirectory_, name, values);
    services_.ShowMessage(outcome.message);
    if (outcome.saved) {
        if (QWidget* addPanel = overlay_.Control("外形框_本地阵容")) addPanel->hide();
    }
}

}  // namespace kelvane::app
