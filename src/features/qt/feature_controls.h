// The features on the overlay's controls, found by form name: the buying
// buttons and the hotkey switches, the two shop timers, the level tick of
// 时钟_判断游戏进度 and the recipe tick of 时钟2. Everything here runs on the
// window's thread; hotkey workers reach RunHotkeySwitch by a queued signal,
// so two switch runs never interleave.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <string>

#include "features/auto_buy.h"

namespace kelvane::engine {
class ScreenKit;
}

namespace kelvane::features {

class FeatureControls : public QObject {
    Q_OBJECT
  public:
    // `window` holds the controls and the form's timers; `kit` may be null
    // (a small screen, or tests of the switches alone); `playSwitchSound`
    // gets true for the switch-on sound.
    FeatureControls(QWidget* window, engine::ScreenKit* kit,
                    std::function<void(bool on)> playSwitchSound);
    ~FeatureControls() override;

    const std::string& wantedList() const { return wantedList_; }
    void RunHotkeySwitch(int virtualKey);
    void RunSwitch(BuyingMode mode);

    // The ticks, also for measuring them.
    void ShopTick(bool reroll);
    void LevelTick();
    void RecipeTick();

  private:
    class Panel;
    QWidget* window_;
    engine::ScreenKit* kit_;
    std::function<void(bool)> playSwitchSound_;
    std::string wantedList_;  // WantedList
    Panel* panel_;
};

}  // namespace kelvane::features
