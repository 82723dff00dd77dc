#include "features/item_recipes.h"

#include <vector>

#include "engine/screen_kit.h"
#include "features/text_regions.h"
#include "text/gbk.h"

namespace kelvane::features {

int RecipePanelIndex(const std::string& readingGbk) {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> gbk;
        for (const RecipePanel& entry : kRecipePanels) gbk.push_back(text::Gbk(entry.item));
        return gbk;
    }();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == readingGbk) return static_cast<int>(i);
    return -1;
}

void ApplyItemReading(const std::string& readingGbk, RecipePanels& panels) {
    const int selected = RecipePanelIndex(readingGbk);
    for (std::size_t i = 0; i < kRecipePanels.size(); ++i)
        panels.SetPanelVisible(kRecipePanels[i].panel, static_cast<int>(i) == selected);
}

void RecipeTick(engine::ScreenKit& kit, RecipePanels& panels) {
    ApplyItemReading(kit.RecognizeText(kItemName.x1, kItemName.y1, kItemName.x2,
                                       kItemName.y2, kItemName.colour, 0.95f), panels);
}

}  // namespace kelvane::features
