// The line-up panel 图片框_阵容推荐 and the add panel 外形框_本地阵容: showing
// a chosen line-up, the previews of the add panel's choosers, and saving a
// local line-up.
#pragma once

#include <QObject>
#include <filesystem>

#include "app/app_services.h"

class QLabel;

namespace kelvane::app {

class OverlayWindow;

class LineupPanel : public QObject {
    Q_OBJECT
  public:
    // Connects the controls; `state` and `services` outlive the panel.
    LineupPanel(OverlayWindow& overlay, const AppState& state, AppServices& services,
                std::filesystem::path runDirectory);

    // Shows entry `index` (0-based item of 组合框1) of the line-up texts.
    void ShowLineup(int index);
    // Shows the picture of the chooser's current item in its preview.
    void Preview(int slot);
    // 按钮4: saves lib/NAME.ini and says how it went.
    void Save();

  private:
    void SetPicture(QLabel* box, const std::filesystem::path& file);

    OverlayWindow& overlay_;
    const AppState& state_;
    AppServices& services_;
    std::filesystem::path runDirectory_;
};

}  // namespace kelvane::app
