// Shop odds: the chance of each champion cost tier at the level the game
// shows. The level band is read once a second; a reading of "3级" to "9级"
// shows the strip above the shop, anything else hides it.
#pragma once

#include <array>
#include <string>

namespace kelvane::engine {
class ScreenKit;
}

namespace kelvane::features {

inline constexpr int kLevelTickPeriodMs = 1000;
inline constexpr std::array<const char*, 5> kOddsLabels = {
    "透明标签_1费", "透明标签_2费", "透明标签_3费", "透明标签_4费", "透明标签_5费"};
inline constexpr const char* kOddsPanel = "图片框_卡池概率";

struct OddsRow {
    std::string level;                 // GBK, e.g. "6级"
    std::array<std::string, 5> cells;  // GBK, "-" where the tier cannot appear
};

// Rows for "3级" to "9级" in that order.
const std::array<OddsRow, 7>& OddsTable();
// The row whose level equals `levelText` exactly (GBK), or null.
const OddsRow* FindOddsRow(const std::string& levelText);

class OddsStrip {
  public:
    virtual ~OddsStrip() = default;
    virtual void SetPanelVisible(bool visible) = 0;
    virtual void SetLabelText(const char* labelName, const std::string& text) = 0;  // GBK
};

// Shows the strip with the row of `levelText`, or hides it and leaves the
// labels as they were.
void ApplyLevelReading(const std::string& levelText, OddsStrip& strip);

// One tick of 时钟_判断游戏进度: reads the level band (x 440 to the right
// edge, y 1045 to the bottom) with "#189", which keeps the level's white
// and drops what lies around it, and applies the reading.
void LevelTick(engine::ScreenKit& kit, OddsStrip& strip);

}  // namespace kelvane::features
