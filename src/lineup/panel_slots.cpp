#include "lineup/lineup.h"

namespace kelvane::lineup {

namespace {

using enum PictureFolder;

}  // namespace

const std::array<DisplaySlot, 14>& DisplaySlots() {
    static const std::array<DisplaySlot, 14> kSlots = {{
        {kMainCarry, kHero, "图片框_主C", "透明标签_主C"},
        {kSecondCarry, kHero, "图片框_副C", "透明标签_副C"},
        {kMainCarryItem1, kEquipment, "图片框_主C1", "透明标签_主C1"},
        {kMainCarryItem1 + 1, kEquipment, "图片框_主C2", "透明标签_主C2"},
        {kMainCarryItem1 + 2, kEquipment, "图片框_主C3", "透明标签_主C3"},
        {kSecondCarryItem1, kEquipment, "图片框_副C1", "透明标签_副C1"},
        {kSecondCarryItem1 + 1, kEquipment, "图片框_副C2", "透明标签_副C2"},
        {kSecondCarryItem1 + 2, kEquipment, "图片框_副C3", "透明标签_副C3"},
        {kPendant1, kHero, "图片框_挂件1", "透明标签_挂件1"},
        {kPendant1 + 1, kHero, "图片框_挂件2", "透明标签_挂件2"},
        {kPendant1 + 2, kHero, "图片框_挂件3", "透明标签_挂件3"},
        {kPendant1 + 3, kHero, "图片框_挂件4", "透明标签_挂件4"},
        {kPendant1 + 4, kHero, "图片框_挂件5", "透明标签_挂件5"},
        {kPendant1 + 5, kHero, "图片框_挂件6", "透明标签_挂件6"},
    }};
    return kSlots;
}

const std::array<AddPanelSlot, 14>& AddPanelSlots() {
    static const std::array<AddPanelSlot, 14> kSlots = {{
        {"组合框_主C", "主C", kHero, "图片框_主c7"},
        {"组合框_副C", "副C", kHero, "图片框_副c4"},
        {"组合框1号", "挂件1号", kHero, "图片框1号"},
        {"组合框2号", "挂件2号", kHero, "图片框2号"},
        {"组合框3号", "挂件3号", kHero, "图片框3号"},
        {"组合框4号", "挂件4号", kHero, "图片框4号"},
        {"组合框5号", "挂件5号", kHero, "图片框5号"},
        {"组合框6号", "挂件6号", kHero, "图片框6号"},
        {"组合框_主C1", "主C1", kEquipment, "图片框29"},
        {"组合框_主C2", "主C2", kEquipment, "图片框28"},
        {"组合框_主C3", "主C3", kEquipment, "图片框27"},
        {"组合框_副C1", "副C1", kEquipment, "图片框26"},
        {"组合框_副C2", "副C2", kEquipment, "图片框25"},
        {"组合框_副C3", "副C3", kEquipment, "图片框30"},
    }};
    return kSlots;
}

std::vector<SlotContent> ShowLineup(std::string_view lineupText,
                                    const std::filesystem::path& runDirectory) {
    const LineupRecord record = LineupRecord::FromText(lineupText);
    std::vector<SlotContent> contents;
    for (const DisplaySlot& slot : DisplaySlots()) {
        SlotContent content{&slot, record.Field(slot.field), {}, {}};
        content.pictureBytes = PictureBytes(runDirectory, slot.folder, content.caption);
        if (!content.pictureBytes.empty()) {
            content.picturePath = PicturePath(runDirectory, slot.folder, content.caption);
        }
        contents.push_back(std::move(content));
    }
    return contents;
}

}  // namespace kelvane::lineup
