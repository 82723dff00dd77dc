// Automatic buying: three switches (auto reroll, auto pick, line-up pick)
// that turn a 500 ms shop tick on and off, and the tick that finds a wanted
// champion's name on the shop cards, double-clicks its card and, in auto
// reroll, presses the reroll key.
//
// A mode's state is its button's caption. The wanted list is rebuilt from
// the check list only when a mode is switched, so ticks made while a mode
// runs count from the next switch.
#pragma once

#include <array>
#include <string>

namespace kelvane::engine {
class ScreenKit;
}

namespace kelvane::features {

enum class BuyingMode { kNone = 0, kAutoReroll, kAutoPick, kLineupPick };

inline constexpr int kShopTickPeriodMs = 500;
inline constexpr int kRerollKey = 68;  // 'D'
inline constexpr const char* kCheckList = "选择列表框1";
inline constexpr const char* kClearButton = "按钮_清空选中牌";

struct ModeControls {
    const char* button;
    const char* offCaption;  // UTF-8
    const char* onCaption;   // UTF-8
    const char* timer;
    std::array<const char*, 3> disables;
    bool reroll;
};

// The controls of a mode; kNone has none.
const ModeControls* ControlsOf(BuyingMode mode);
// F5, F6, F7 (116, 117, 118); kNone for any other key.
BuyingMode ModeForHotkey(int virtualKey);

// The line-up labels whose champions line-up pick ticks, in order.
inline constexpr std::array<const char*, 8> kLineupLabels = {
    "透明标签_主C",   "透明标签_副C",   "透明标签_挂件1", "透明标签_挂件2",
    "透明标签_挂件3", "透明标签_挂件4", "透明标签_挂件5", "透明标签_挂件6"};

// What the switches read and change on the window. Texts are GBK.
class BuyingPanel {
  public:
    virtual ~BuyingPanel() = default;
    virtual int ItemCount() const = 0;
    virtual std::string ItemText(int index) const = 0;
    virtual bool ItemChecked(int index) const = 0;
    virtual void SetItemChecked(int index, bool checked) = 0;
    virtual std::string LabelText(const char* labelName) const = 0;
    virtual std::string Caption(const char* buttonName) const = 0;
    virtual void SetCaption(const char* buttonName, const std::string& caption) = 0;
    virtual void SetButtonEnabled(const char* buttonName, bool enabled) = 0;
    virtual void SetTimerPeriod(const char* timerName, int periodMs) = 0;
    virtual void PlaySwitchSound(bool on) = 0;
};

// The ticked names in list order joined by "|"; empty when nothing is ticked.
std::string BuildWantedList(const BuyingPanel& panel);
void ClearChecks(BuyingPanel& panel);
// Ticks, for each line-up label, the first item whose text equals it.
void CheckFromLineup(BuyingPanel& panel);
// The switch of a mode: line-up pick first re-ticks from the line-up; then
// the wanted list is rebuilt and the mode flips by its caption.
void RunSwitch(BuyingMode mode, BuyingPanel& panel, std::string& wantedList);

// The engine operations the shop tick uses.
class ShopInput {
  public:
    virtual ~ShopInput() = default;
    virtual bool FindText(int x1, int y1, int x2, int y2, const std::string& names,
                          const std::string& colour, float similarity, int& x, int& y,
                          int& index) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LeftDoubleClick() = 0;
    virtual void KeyPress(int virtualKey) = 0;
};

class ScreenKitShop : public ShopInput {
  public:
    explicit ScreenKitShop(engine::ScreenKit& kit) : kit_(kit) {}
    bool FindText(int x1, int y1, int x2, int y2, const std::string& names,
                  const std::string& colour, float similarity, int& x, int& y, int& index) override;
    void MoveTo(int x, int y) override;
    void LeftDoubleClick() override;
    void KeyPress(int virtualKey) override;

  private:
    engine::ScreenKit& kit_;
};

// One shop tick; true when a card was clicked.
bool ShopTick(ShopInput& shop, const std::string& wantedList, bool reroll);

}  // namespace kelvane::features
