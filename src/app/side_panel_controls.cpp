#include "app/side_panel_controls.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <string>

#include "app/app_services.h"
#include "app/overlay_window.h"
#include "app/recipe_strip_window.h"
#include "features/trait_browser.h"

namespace kelvane::app {

SidePanelControls::SidePanelControls(OverlayWindow& overlay, RecipeStripWindow& strip,
                                     AppServices& services, const AppState& state)
    : overlay_(overlay), strip_(strip), services_(services), state_(state) {
    for (int button = 1; button <= 6; ++button) {
        const std::string name = "图形按钮" + std::to_string(button);
        auto* control = overlay_.Control<QAbstractButton>(name.c_str());
        if (!control) continue;
        connect(control, &QAbstractButton::clicked, this,
                [this, button] { features::PressBarButton(button, state_.smallScreen, *this); });
    }
    for (const features::TraitButton& row : features::TraitButtons()) {
        auto* control = overlay_.Control<QAbstractButton>(std::string(row.button).c_str());
        auto* tabs = overlay_.Control<QTabWidget>(std::string(row.tabs).c_str());
        if (!control || !tabs) continue;
        const int page = row.page;
        connect(control, &QAbstractButton::clicked, tabs,
                [tabs, page] { tabs->setCurrentIndex(page); });
    }
}

QWidget* SidePanelControls::PanelWidget(features::Panel panel) const {
    if (panel == features::Panel::kRecipeStrip) return strip_.window();
    if (panel == features::Panel::kNone) return nullptr;
    return overlay_.Control(std::string(features::PanelName(panel)).c_str());
}

// A panel counts as open by its own flag, so that the table holds while the
// overlay itself is not yet shown.
bool SidePanelControls::IsVisible(features::Panel panel) const {
    const QWidget* widget = PanelWidget(panel);
    return widget && !widget->isHidden();
}

void SidePanelControls::SetVisible(features::Panel panel, bool visible) {
    if (QWidget* widget = PanelWidget(panel)) {
        widget->setVisible(visible);
        if (visible) widget->raise();
    }
}

void SidePanelControls::SetStripHeight(int heightPx) {
    if (QWidget* window = strip_.window()) window->resize(window->width(), heightPx);
}

void SidePanelControls::ShowMessage(const std::string& gbk) {
    services_.ShowMessage(gbk);
}

void SidePanelControls::PlayDonationSound() {
    services_.PlaySound(Sound::kPicturePanel);
}

}  // namespace kelvane::app
