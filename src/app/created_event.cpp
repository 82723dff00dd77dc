#include "app/created_event.h"

#include <QComboBox>
#include <QListWidget>
#include <system_error>

#include "app/overlay_window.h"
#include "app/qt_messages.h"
#include "app/recipe_strip_window.h"
#include "text/gbk.h"

namespace kelvane::app {

namespace {

constexpr int kOnlineCounterPeriodMs = 12000;
constexpr int kShopOddsPeriodMs = 1000;
constexpr int kItemRecipePeriodMs = 200;

void FillCombos(OverlayWindow& overlay, const std::vector<std::string>& names,
                lineup::PictureFolder folder) {
    for (const lineup::AddPanelSlot& slot : lineup::AddPanelSlots()) {
        if (slot.folder != folder) continue;
        auto* combo = overlay.Control<QComboBox>(std::string(slot.comboBox).c_str());
        if (!combo) continue;
        for (const std::string& name : names) combo->addItem(FromGbk(name));
        combo->setCurrentIndex(-1);
    }
}

}  // namespace

int IsSmallScreen(QSize clientSize) {
    return clientSize.width() < 1920 && clientSize.height() < 1080 ? 1 : 0;
}

void RunCreatedEvent(OverlayWindow& overlay, RecipeStripWindow& strip, AppServices& services,
                     const std::filesystem::path& runDirectory, AppState& state) {
    QWidget* window = overlay.window();
    if (!window) return;

    overlay.ApplyColourKey();

    for (int key : {116, 117, 118})
        services.RegisterHotkey(key, [&overlay, key] { overlay.RequestSwitch(key); });

    overlay.SetStripWindow(&strip);
    const QWidget* topBarButton = overlay.Control("图形按钮1");
    strip.Created(window->x(), topBarButton ? topBarButton->height() : 24);

    services.LoadLineupLibrary([&overlay, &state](lineup::LineupLibrary library) {
        state.lineupTexts = std::move(library.lineupTexts);
        state.lineupNames = std::move(library.lineupNames);
        if (auto* lineups = overlay.Control<QComboBox>("组合框1")) {
            lineups->clear();
            for (const std::string& name : state.lineupNames) lineups->addItem(FromGbk(name));
            lineups->setCurrentIndex(-1);
        }
    });

    services.UpdateOnlineCounter();
    if (QTimer* counter = overlay.Timer("时钟1")) {
        QObject::connect(counter, &QTimer::timeout, &overlay,
                         [&services] { services.UpdateOnlineCounter(); });
    }
    overlay.SetTimerPeriod("时钟1", kOnlineCounterPeriodMs);
    overlay.SetLabelText(text::Gbk("标签15"), services.UsageText());

    state.smallScreen = IsSmallScreen(window->size());
    if (state.smallScreen) {
        window->resize(window->size());
    } else {
        services.Bind(static_cast<platform::WindowHandle>(window->winId()));
        services.SetDictionary(runDirectory / "pzzk.txt");
        overlay.SetTimerPeriod("时钟_判断游戏进度", kShopOddsPeriodMs);
        overlay.SetTimerPeriod("时钟2", kItemRecipePeriodMs);
    }

    std::error_code error;
    const bool marker = std::filesystem::is_regular_file(runDirectory / "1.txt", error);
    if (QWidget* moveLabel = overlay.Control("标签_移动")) moveLabel->setVisible(marker);

    const std::vector<std::string> champions =
        lineup::ListPictureNames(runDirectory, lineup::PictureFolder::kHero);
    if (auto* checkList = overlay.Control<QListWidget>("选择列表框1")) {
        for (const std::string& name : champions) {
            auto* item = new QListWidgetItem(FromGbk(name), checkList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }

    services.PlaySound(Sound::kStartup);

    FillCombos(overlay, lineup::ListPictureNames(runDirectory, lineup::PictureFolder::kEquipment),
               lineup::PictureFolder::kEquipment);
    FillCombos(overlay, champions, lineup::PictureFolder::kHero);
}

}  // namespace kelvane::app
