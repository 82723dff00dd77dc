// The top bar's panel buttons 图形按钮1 to 图形按钮6 and the trait browsers'
// buttons, wired by form name to the side-panel logic.
#pragma once

#include <QObject>

#include "features/side_panel.h"

namespace kelvane::app {

class AppServices;
class OverlayWindow;
class RecipeStripWindow;
struct AppState;

class SidePanelControls : public QObject, private features::PanelHost {
    Q_OBJECT
  public:
    // `state.smallScreen` is read at each press.
    SidePanelControls(OverlayWindow& overlay, RecipeStripWindow& strip, AppServices& services,
                      const AppState& state);

  private:
    QWidget* PanelWidget(features::Panel panel) const;
    bool IsVisible(features::Panel panel) const override;
    void SetVisible(features::Panel panel, bool visible) override;
    void SetStripHeight(int heightPx) override;
    void ShowMessage(const std::string& gbk) override;
    void PlayDonationSound() override;

    OverlayWindow& overlay_;
    RecipeStripWindow& strip_;
    AppServices& services_;
    const AppState& state_;
};

}  // namespace kelvane::app
