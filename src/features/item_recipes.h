// Item recipes: the name of a basic item read from the item region selects
// the one panel that shows what it makes with each basic item.
#pragma once

#include <array>
#include <string>

namespace kelvane::engine {
class ScreenKit;
}

namespace kelvane::features {

inline constexpr int kRecipeTickPeriodMs = 200;

struct RecipePanel {
    const char* item;   // the text the game prints (UTF-8)
    const char* panel;  // the panel's form name
};

// In the order the tick writes them.
inline constexpr std::array<RecipePanel, 9> kRecipePanels = {{
    {"暴风之剑", "外形框_大剑"},
    {"反曲之弓", "外形框_反曲之弓"},
    {"锁子甲", "外形框_锁子甲"},
    {"女神之泪", "外形框_女神泪滴"},
    {"负极斗篷", "外形框_负极斗篷"},
    {"巨人腰带", "外形框_巨人腰带"},
    {"金铲铲", "外形框_金铲铲"},
    {"拳套", "外形框_拳套"},
    {"无用大棒", "外形框_无用大棒"},
}};

// The basic items of every panel's columns, left to right.
inline constexpr std::array<const char*, 9> kRecipeColumns = {"暴风之剑", "反曲之弓", "无用大棒",
                                                              "女神之泪", "锁子甲",   "负极斗篷",
                                                              "巨人腰带", "金铲铲",   "拳套"};

// Index into kRecipePanels of the panel that `readingGbk` selects exactly,
// or -1.
int RecipePanelIndex(const std::string& readingGbk);

class RecipePanels {
  public:
    virtual ~RecipePanels() = default;
    virtual void SetPanelVisible(const char* panelName, bool visible) = 0;
};

// Writes all nine visibilities: the selected panel shown, the others hidden.
void ApplyItemReading(const std::string& readingGbk, RecipePanels& panels);

// One tick of 时钟2: reads the item region (x 240..800, y 530..900) with
// "#123", the darker threshold the item name's colour needs, and applies
// the reading.
void RecipeTick(engine::ScreenKit& kit, RecipePanels& panels);

}  // namespace kelvane::features
