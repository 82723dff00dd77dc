// The top bar's six panel buttons: which panel each opens, which panels it
// closes on opening, the gamble-mode gate on a small screen and the recipe
// strip button. The windows come in through PanelHost; control names are
// UTF-8, as in the forms.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelvane::features {

enum class Panel { kNone = 0, kOrigins, kClasses, kLineup, kGamble, kDonation, kRecipeStrip };

// The panel's control name ("图片框_种族" ...); "RecipeStripWindow" for the
// second window; empty for kNone.
std::string_view PanelName(Panel panel);

struct ToggleRow {
    int button = 0;  // 图形按钮N
    Panel panel = Panel::kNone;
    std::span<const Panel> closes;  // hidden when `panel` opens
};

// Buttons 1, 2, 3, 4 and 6, in that order.
std::span<const ToggleRow> ToggleTable();

inline constexpr int kStripFoldedHeightPx = 62;
inline constexpr int kStripUnfoldedHeightPx = 620;

class PanelHost {
  public:
    virtual ~PanelHost() = default;
    virtual bool IsVisible(Panel panel) const = 0;
    virtual void SetVisible(Panel panel, bool visible) = 0;
    virtual void SetStripHeight(int heightPx) = 0;
    virtual void ShowMessage(const std::string& gbk) = 0;
    virtual void PlayDonationSound() = 0;
};

// "对不起，您的分辨率小于1920*1080，无法开启赌狗模式" in GBK.
std::string GambleGateMessage();

// A click on 图形按钮1 to 图形按钮6; other numbers do nothing.
void PressBarButton(int button, int smallScreen, PanelHost& host);

}  // namespace kelvane::features
