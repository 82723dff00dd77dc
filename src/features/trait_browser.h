// The origin and class browsers: each trait button shows one page of its
// browser's tab control. The buttons of the class browser carry the names of
// the first ten origin buttons with "1" appended; the page, not the name,
// tells the class. Names are UTF-8, as in the form.
#pragma once

#include <span>
#include <string_view>

namespace kelvane::features {

struct TraitButton {
    std::string_view button;  // "图形按钮_恶魔"
    std::string_view tabs;    // "选择夹1" (origins) or "选择夹2" (classes)
    int page = 0;
};

inline constexpr int kOriginPageCount = 14;
inline constexpr int kClassPageCount = 10;

// The fourteen origin buttons, then the ten class buttons.
std::span<const TraitButton> TraitButtons();

// The row of `button`, or null.
const TraitButton* FindTraitButton(std::string_view button);

}  // namespace kelvane::features
