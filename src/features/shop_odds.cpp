#include "features/shop_odds.h"

#include "engine/screen_kit.h"
#include "features/text_regions.h"
#include "text/gbk.h"

namespace kelvane::features {

namespace {

OddsRow Row(const char* level, std::array<const char*, 5> cells) {
    OddsRow row{text::Gbk(level), {}};
    for (std::size_t i = 0; i < cells.size(); ++i) row.cells[i] = cells[i];
    return row;
}

}  // namespace

const std::array<OddsRow, 7>& OddsTable() {
    // Level 8 sits between its neighbours and adds up to 100 like every row.
    static const std::array<OddsRow, 7> table = {
        Row("3级", {"70%", "25%", "5%", "-", "-"}),
        Row("4级", {"50%", "35%", "15%", "-", "-"}),
        Row("5级", {"35%", "35%", "25%", "5%", "-"}),
        Row("6级", {"25%", "35%", "30%", "10%", "-"}),
        Row("7级", {"20%", "30%", "33%", "15%", "2%"}),
        Row("8级", {"15%", "20%", "35%", "22%", "8%"}),
        Row("9级", {"10%", "15%", "30%", "30%", "15%"}),
    };
    return table;
}

const OddsRow* FindOddsRow(const std::string& levelText) {
    for (const OddsRow& row : OddsTable())
        if (row.level == levelText) return &row;
    return nullptr;
}

void ApplyLevelReading(const std::string& levelText, OddsStrip& strip) {
    const OddsRow* row = FindOddsRow(levelText);
    if (!row) {
        strip.SetPanelVisible(false);
        return;
    }
    strip.SetPanelVisible(true);
    for (std::size_t i = 0; i < kOddsLabels.size(); ++i)
        strip.SetLabelText(kOddsLabels[i], row->cells[i]);
}

void LevelTick(engine::ScreenKit& kit, OddsStrip& strip) {
    // x2 and y2 lie before x1 and y1: the band reaches to the last column and row.
    ApplyLevelReading(kit.RecognizeText(kLevelBand.x1, kLevelBand.y1, kLevelBand.x2,
                                        kLevelBand.y2, kLevelBand.colour, 0.95f), strip);
}

}  // namespace kelvane::features
