#include "features/side_panel.h"

#include <array>

#include "text/gbk.h"

namespace kelvane::features {

namespace {

using enum Panel;

constexpr std::array kClosedByOrigins{kClasses, kGamble, kDonation, kRecipeStrip, kLineup};
constexpr std::array kClosedByClasses{kOrigins, kDonation, kGamble, kRecipeStrip, kLineup};
constexpr std::array kClosedByLineup{kClasses, kDonation, kRecipeStrip, kGamble, kOrigins};
constexpr std::array kClosedByGamble{kClasses, kDonation, kRecipeStrip, kOrigins, kLineup};
// The donation picture may lie over the origin browser.
constexpr std::array kClosedByDonation{kRecipeStrip, kLineup, kGamble, kClasses};
// The recipe strip likewise leaves the origin browser open.
constexpr std::array kClosedByStrip{kClasses, kDonation, kGamble, kLineup};

const std::array<ToggleRow, 5> kToggleTable{{
    {1, kOrigins, kClosedByOrigins},
    {2, kClasses, kClosedByClasses},
    {3, kLineup, kClosedByLineup},
    {4, kGamble, kClosedByGamble},
    {6, kDonation, kClosedByDonation},
}};

void Toggle(const ToggleRow& row, PanelHost& host) {
    if (host.IsVisible(row.panel)) {
        host.SetVisible(row.panel, false);
        return;
    }
    for (Panel other : row.closes) host.SetVisible(other, false);
    host.SetVisible(row.panel, true);
}

void ToggleStrip(PanelHost& host) {
    if (host.IsVisible(kRecipeStrip)) {
        host.SetVisible(kRecipeStrip, false);
        host.SetStripHeight(kStripFoldedHeightPx);
        return;
    }
    for (Panel other : kClosedByStrip) host.SetVisible(other, false);
    host.SetStripHeight(kStripFoldedHeightPx);
    host.SetVisible(kRecipeStrip, true);
}

}  // namespace

std::string_view PanelName(Panel panel) {
    switch (panel) {
        case kOrigins:
            return "图片框_种族";
        case kClasses:
            return "图片框_职业";
        case kLineup:
            return "图片框_阵容推荐";
        case kGamble:
            return "图片框_赌狗";
        case kDonation:
            return "图片框24";
        case kRecipeStrip:
            return "RecipeStripWindow";
        case kNone:
            break;
    }
    return {};
}

std::span<const ToggleRow> ToggleTable() {
    return kToggleTable;
}

std::string GambleGateMessage() {
    return text::Gbk("对不起，您的分辨率小于1920*1080，无法开启赌狗模式");
}

void PressBarButton(int button, int smallScreen, PanelHost& host) {
    if (button == 5) {
        ToggleStrip(host);
        return;
    }
    if (button == 4 && smallScreen == 1) {
        host.ShowMessage(GambleGateMessage());
        return;
    }
    for (const ToggleRow& row : kToggleTable) {
        if (row.button != button) continue;
        Toggle(row, host);
        if (button == 6) host.PlayDonationSound();
        return;
    }
}

}  // namespace kelvane::features
