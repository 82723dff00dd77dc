#include "features/qt/feature_controls.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <map>
#include <string_view>

#include "engine/screen_kit.h"
#include "features/item_recipes.h"
#include "features/qt/odds_strip_layout.h"
#include "features/shop_odds.h"
#include "text/gbk.h"

namespace kelvane::features {

namespace {

QString FromGbk(const std::string& gbk) {
    return QString::fromUtf8(text::Utf8(gbk));
}

std::string ToGbk(const QString& text) {
    return text::Gbk(text.toUtf8().toStdString());
}

template <typename T = QWidget>
T* Find(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromUtf8(name));
}

QTimer* FindTimer(QWidget* window, const char* name) {
    return window->findChild<QTimer*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

}  // namespace

class FeatureControls::Panel : public BuyingPanel, public OddsStrip, public RecipePanels {
  public:
    Panel(QWidget* window, std::function<void(bool)>& sound) : window_(window), sound_(sound) {
        list_ = Find<QListWidget>(window, kCheckList);
    }

    int ItemCount() const override { return list_ ? list_->count() : 0; }
    std::string ItemText(int index) const override { return ToGbk(list_->item(index)->text()); }
    bool ItemChecked(int index) const override {
        return list_->item(index)->checkState() == Qt::Checked;
    }
    void SetItemChecked(int index, bool checked) override {
        list_->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    std::string LabelText(const char* name) const override {
        const auto* label = Control<QLabel>(name);
        return label ? ToGbk(label->text()) : std::string();
    }
    std::string Caption(const char* name) const override {
        const auto* button = Control<QAbstractButton>(name);
        return button ? ToGbk(button->text()) : std::string();
    }
    void SetCaption(const char* name, const std::string& caption) override {
        if (auto* button = Control<QAbstractButton>(name)) button->setText(FromGbk(caption));
    }
    void SetButtonEnabled(const char* name, bool enabled) override {
        if (auto* button = Control<QAbstractButton>(name)) button->setEnabled(enabled);
    }
    void SetTimerPeriod(const char* name, int periodMs) override {
        QTimer* timer = FindTimer(window_, name);
        if (!timer) return;
        if (periodMs <= 0)
            timer->stop();
        else
            timer->start(periodMs);
    }
    void PlaySwitchSound(bool on) override {
        if (sound_) sound_(on);
    }

    // OddsStrip
    void SetPanelVisible(bool visible) override {
        if (QWidget* panel = Control(kOddsPanel)) panel->setVisible(visible);
    }
    void SetLabelText(const char* name, const std::string& text) override {
        if (auto* label = Control<QLabel>(name)) label->setText(FromGbk(text));
    }

    // RecipePanels
    void SetPanelVisible(const char* name, bool visible) override {
        if (QWidget* panel = Control(name)) panel->setVisible(visible);
    }

  private:
    // The ticks write the same few controls several times a second, and a
    // search of the whole window for each showed in the idle overlay's
    // profile; a control is searched for once (again only if it is gone).
    template <typename T = QWidget>
    T* Control(const char* name) const {
        auto it = controls_.find(std::string_view(name));
        if (it == controls_.end()) it = controls_.emplace(name, nullptr).first;
        if (!it->second) it->second = Find(window_, name);
        return qobject_cast<T*>(it->second.data());
    }

    QWidget* window_;
    QListWidget* list_ = nullptr;
    std::function<void(bool)>& sound_;
    mutable std::map<std::string, QPointer<QWidget>, std::less<>> controls_;
};

FeatureControls::FeatureControls(QWidget* window, engine::ScreenKit* kit,
                                 std::function<void(bool on)> playSwitchSound)
    : window_(window), kit_(kit), playSwitchSound_(std::move(playSwitchSound)) {
    panel_ = new Panel(window_, playSwitchSound_);
    for (BuyingMode mode :
         {BuyingMode::kAutoReroll, BuyingMode::kAutoPick, BuyingMode::kLineupPick}) {
        if (auto* button = Find<QAbstractButton>(window_, ControlsOf(mode)->button))
            connect(button, &QAbstractButton::clicked, this, [this, mode] { RunSwitch(mode); });
    }
    if (auto* clear = Find<QAbstractButton>(window_, kClearButton))
        connect(clear, &QAbstractButton::clicked, this, [this] { ClearChecks(*panel_); });
    if (QTimer* timer = FindTimer(window_, "时钟_自动D牌"))
        connect(timer, &QTimer::timeout, this, [this] { ShopTick(true); });
    if (QTimer* timer = FindTimer(window_, "时钟_自动拿牌"))
        connect(timer, &QTimer::timeout, this, [this] { ShopTick(false); });
    if (QTimer* timer = FindTimer(window_, "时钟_判断游戏进度"))
        connect(timer, &QTimer::timeout, this, &FeatureControls::LevelTick);
    if (QTimer* timer = FindTimer(window_, "时钟2"))
        connect(timer, &QTimer::timeout, this, &FeatureControls::RecipeTick);
    // The list is worked from the keyboard too: arrows move, Space ticks.
    if (auto* list = Find<QListWidget>(window_, kCheckList)) list->setFocusPolicy(Qt::StrongFocus);
    FitOddsStrip(window_);
}

FeatureControls::~FeatureControls() {
    delete panel_;
}

void FeatureControls::RunHotkeySwitch(int virtualKey) {
    RunSwitch(ModeForHotkey(virtualKey));
}

void FeatureControls::RunSwitch(BuyingMode mode) {
    features::RunSwitch(mode, *panel_, wantedList_);
}

void FeatureControls::ShopTick(bool reroll) {
    if (!kit_) return;
    ScreenKitShop shop(*kit_);
    features::ShopTick(shop, wantedList_, reroll);
}

void FeatureControls::LevelTick() {
    if (!kit_) return;
    features::LevelTick(*kit_, static_cast<OddsStrip&>(*panel_));
}

void FeatureControls::RecipeTick() {
    if (!kit_) return;
    features::RecipeTick(*kit_, static_cast<RecipePanels&>(*panel_));
}

}  // namespace kelvane::features
