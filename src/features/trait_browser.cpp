#include "features/trait_browser.h"

#include <array>

namespace kelvane::features {

namespace {

constexpr std::string_view kOrigins = "选择夹1";
constexpr std::string_view kClasses = "选择夹2";

constexpr std::array<TraitButton, kOriginPageCount + kClassPageCount> kButtons{{
    {"图形按钮_恶魔", kOrigins, 0},    {"图形按钮_暗影", kOrigins, 1},
    {"图形按钮_帝国", kOrigins, 2},    {"图形按钮_贵族", kOrigins, 3},
    {"图形按钮_海盗", kOrigins, 4},    {"图形按钮_海克斯", kOrigins, 5},
    {"图形按钮_机器人", kOrigins, 6},  {"图形按钮_极地", kOrigins, 7},
    {"图形按钮_狂野", kOrigins, 8},    {"图形按钮_浪人", kOrigins, 9},
    {"图形按钮_龙", kOrigins, 10},     {"图形按钮_忍者", kOrigins, 11},
    {"图形按钮_虚空", kOrigins, 12},   {"图形按钮_约德尔人", kOrigins, 13},
    {"图形按钮_恶魔1", kClasses, 0},   {"图形按钮_暗影1", kClasses, 1},
    {"图形按钮_帝国1", kClasses, 2},   {"图形按钮_贵族1", kClasses, 3},
    {"图形按钮_海盗1", kClasses, 4},   {"图形按钮_海克斯1", kClasses, 5},
    {"图形按钮_机器人1", kClasses, 6}, {"图形按钮_极地1", kClasses, 7},
    {"图形按钮_狂野1", kClasses, 8},   {"图形按钮_浪人1", kClasses, 9},
}};

}  // namespace

std::span<const TraitButton> TraitButtons() {
    return kButtons;
}

const TraitButton* FindTraitButton(std::string_view button) {
    for (const TraitButton& row : kButtons)
        if (row.button == button) return &row;
    return nullptr;
}

}  // namespace kelvane::features
