#include "features/auto_buy.h"

#include "engine/screen_kit.h"
#include "features/text_regions.h"
#include "text/gbk.h"

namespace kelvane::features {

namespace {

constexpr ModeControls kAutoReroll = {"按钮_自动D牌",
                                      "开启自动D牌",
                                      "关闭自动D牌",
                                      "时钟_自动D牌",
                                      {"按钮_阵容拿牌", "按钮_自动拿牌", kClearButton},
                                      true};
constexpr ModeControls kAutoPick = {"按钮_自动拿牌",
                                    "开启自动拿牌",
                                    "关闭自动拿牌",
                                    "时钟_自动拿牌",
                                    {"按钮_阵容拿牌", "按钮_自动D牌", kClearButton},
                                    false};
constexpr ModeControls kLineupPick = {"按钮_阵容拿牌",
                                      "开启阵容拿牌",
                                      "关闭阵容拿牌",
                                      "时钟_自动拿牌",
                                      {"按钮_自动拿牌", "按钮_自动D牌", kClearButton},
                                      false};

constexpr float kShopSimilarity = 0.95f;
// From the first glyph of the name to a point on the card above it.
constexpr int kCardOffsetX = 50;
constexpr int kCardOffsetY = -50;

}  // namespace

const ModeControls* ControlsOf(BuyingMode mode) {
    switch (mode) {
        case BuyingMode::kAutoReroll:
            return &kAutoReroll;
        case BuyingMode::kAutoPick:
            return &kAutoPick;
        case BuyingMode::kLineupPick:
            return &kLineupPick;
        case BuyingMode::kNone:
            break;
    }
    return nullptr;
}

BuyingMode ModeForHotkey(int virtualKey) {
    switch (virtualKey) {
        case 116:
            return BuyingMode::kAutoReroll;
        case 117:
            return BuyingMode::kAutoPick;
        case 118:
            return BuyingMode::kLineupPick;
        default:
            return BuyingMode::kNone;
    }
}

std::string BuildWantedList(const BuyingPanel& panel) {
    std::string wanted;
    for (int i = 0; i < panel.ItemCount(); ++i) {
        if (!panel.ItemChecked(i)) continue;
        wanted += '|';
        wanted += panel.ItemText(i);
    }
    return wanted.empty() ? wanted : wanted.substr(1);
}

void ClearChecks(BuyingPanel& panel) {
    for (int i = 0; i < panel.ItemCount(); ++i) panel.SetItemChecked(i, false);
}

void CheckFromLineup(BuyingPanel& panel) {
    for (const char* label : kLineupLabels) {
        const std::string name = panel.LabelText(label);
        for (int i = 0; i < panel.ItemCount(); ++i) {
            if (panel.ItemText(i) == name) {
                panel.SetItemChecked(i, true);
                break;
            }
        }
    }
}

void RunSwitch(BuyingMode mode, BuyingPanel& panel, std::string& wantedList) {
    const ModeControls* controls = ControlsOf(mode);
    if (!controls) return;
    if (mode == BuyingMode::kLineupPick) {
        ClearChecks(panel);
        CheckFromLineup(panel);
    }
    wantedList = BuildWantedList(panel);
    const bool switchingOn = panel.Caption(controls->button) == text::Gbk(controls->offCaption);
    panel.SetCaption(controls->button,
                     text::Gbk(switchingOn ? controls->onCaption : controls->offCaption));
    panel.SetTimerPeriod(controls->timer, switchingOn ? kShopTickPeriodMs : 0);
    for (const char* button : controls->disables) panel.SetButtonEnabled(button, !switchingOn);
    panel.PlaySwitchSound(switchingOn);
}

bool ScreenKitShop::FindText(int x1, int y1, int x2, int y2, const std::string& names,
                             const std::string& colour, float similarity, int& x, int& y,
                             int& index) {
    return kit_.FindText(x1, y1, x2, y2, names, colour, similarity, x, y, index);
}

void ScreenKitShop::MoveTo(int x, int y) {
    kit_.MoveTo(x, y);
}

void ScreenKitShop::LeftDoubleClick() {
    kit_.LeftDoubleClick();
}

void ScreenKitShop::KeyPress(int virtualKey) {
    kit_.KeyPress(virtualKey);
}

bool ShopTick(ShopInput& shop, const std::string& wantedList, bool reroll) {
    int x = -1;
    int y = -1;
    int index = -1;
    shop.FindText(kShopNames.x1, kShopNames.y1, kShopNames.x2, kShopNames.y2, wantedList,
                  kShopNames.colour, kShopSimilarity, x, y,
                  index);
    if (x == -1 || y == -1) return false;
    shop.MoveTo(x + kCardOffsetX, y + kCardOffsetY);
    shop.LeftDoubleClick();
    if (reroll) shop.KeyPress(kRerollKey);
    return true;
}

}  // namespace kelvane::features
