#include "features/auto_buy.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "text/gbk.h"

namespace kelvane::features {
namespace {

using text::Gbk;

// The gamble panel as the switches see it; texts are kept as given (GBK).
struct FakePanel : BuyingPanel {
    std::vector<std::string> items;
    std::vector<bool> checked;
    std::map<std::string, std::string> labels;
    std::map<std::string, std::string> captions;
    std::map<std::string, bool> enabled;
    std::map<std::string, int> periods;
    std::vector<bool> sounds;

    explicit FakePanel(std::vector<const char*> names) {
        for (const char* name : names) items.push_back(Gbk(name));
        checked.assign(items.size(), false);
        for (BuyingMode mode :
             {BuyingMode::kAutoReroll, BuyingMode::kAutoPick, BuyingMode::kLineupPick})
            captions[ControlsOf(mode)->button] = Gbk(ControlsOf(mode)->offCaption);
        for (const char* label : kLineupLabels) labels[label] = "-";
    }
    void Tick(const char* name) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == Gbk(name)) checked[i] = true;
    }
    int ItemCount() const override { return static_cast<int>(items.size()); }
    std::string ItemText(int i) const override { return items.at(i); }
    bool ItemChecked(int i) const override { return checked.at(i); }
    void SetItemChecked(int i, bool c) override { checked.at(i) = c; }
    std::string LabelText(const char* name) const override { return labels.at(name); }
    std::string Caption(const char* name) const override { return captions.at(name); }
    void SetCaption(const char* name, const std::string& c) override { captions[name] = c; }
    void SetButtonEnabled(const char* name, bool e) override { enabled[name] = e; }
    void SetTimerPeriod(const char* name, int ms) override { periods[name] = ms; }
    void PlaySwitchSound(bool on) override { sounds.push_back(on); }
};

struct SwitchCase {
    BuyingMode mode;
    const char* onCaption;
    const char* timer;
    std::vector<const char*> disabled;
};

TEST(BuyingSwitch, OnAndOffFlipCaptionTimerButtonsAndSound) {
    const std::vector<SwitchCase> cases = {
        {BuyingMode::kAutoReroll,
         "关闭自动D牌",
         "时钟_自动D牌",
         {"按钮_阵容拿牌", "按钮_自动拿牌", "按钮_清空选中牌"}},
        {BuyingMode::kAutoPick,
         "关闭自动拿牌",
         "时钟_自动拿牌",
         {"按钮_阵容拿牌", "按钮_自动D牌", "按钮_清空选中牌"}},
        {BuyingMode::kLineupPick,
         "关闭阵容拿牌",
         "时钟_自动拿牌",
         {"按钮_自动拿牌", "按钮_自动D牌", "按钮_清空选中牌"}},
    };
    for (const SwitchCase& c : cases) {
        // Nothing ticked: the switch still works; the list stays empty.
        FakePanel panel({"亚索", "盖伦"});
        std::string wanted = "stale";
        RunSwitch(c.mode, panel, wanted);
        const char* button = ControlsOf(c.mode)->button;
        EXPECT_EQ(wanted, "");
        EXPECT_EQ(panel.captions[button], Gbk(c.onCaption));
        EXPECT_EQ(panel.periods[c.timer], 500);
        ASSERT_EQ(panel.enabled.size(), 3u);
        for (const char* other : c.disabled) EXPECT_FALSE(panel.enabled[other]) << other;
        EXPECT_EQ(panel.enabled.count(button), 0u);

        RunSwitch(c.mode, panel, wanted);
        EXPECT_EQ(panel.captions[button], Gbk(ControlsOf(c.mode)->offCaption));
        EXPECT_EQ(panel.periods[c.timer], 0);
        for (const char* other : c.disabled) EXPECT_TRUE(panel.enabled[other]) << other;
        EXPECT_EQ(panel.sounds, (std::vector<bool>{true, false}));
    }
}

TEST(BuyingSwitch, WantedListFollowsListOrderAndOnlyChangesOnASwitch) {
    FakePanel panel({"亚索", "盖伦", "安妮", "提莫"});
    panel.Tick("提莫");
    panel.Tick("盖伦");
    std::string wanted;
    RunSwitch(BuyingMode::kAutoPick, panel, wanted);
    EXPECT_EQ(wanted, Gbk("盖伦|提莫"));

    panel.Tick("亚索");  // ticked while on: not wanted until the next switch
    EXPECT_EQ(wanted, Gbk("盖伦|提莫"));
    RunSwitch(BuyingMode::kAutoPick, panel, wanted);
    EXPECT_EQ(wanted, Gbk("亚索|盖伦|提莫"));
}

TEST(BuyingSwitch, HotkeyTurnsASecondModeOnBesideARunningOne) {
    FakePanel panel({"亚索"});
    std::string wanted;
    RunSwitch(ModeForHotkey(116), panel, wanted);
    RunSwitch(ModeForHotkey(117), panel, wanted);
    EXPECT_EQ(panel.periods["时钟_自动D牌"], 500);
    EXPECT_EQ(panel.periods["时钟_自动拿牌"], 500);
    EXPECT_EQ(panel.captions["按钮_自动拿牌"], Gbk("关闭自动拿牌"));
    EXPECT_EQ(ModeForHotkey(119), BuyingMode::kNone);
    RunSwitch(BuyingMode::kNone, panel, wanted);  // no controls: nothing happens
    EXPECT_EQ(panel.sounds.size(), 2u);
}

TEST(LineupPick, TicksTheLineupOnceAndReplacesThePlayersTicks) {
    FakePanel panel({"亚索", "盖伦", "安妮", "提莫", "盖伦"});
    panel.Tick("提莫");
    panel.labels["透明标签_主C"] = Gbk("安妮");
    panel.labels["透明标签_副C"] = Gbk("盖伦");
    panel.labels["透明标签_挂件3"] = Gbk("盖伦");  // twice in the line-up
    panel.labels["透明标签_挂件4"] = Gbk("不在列表");
    std::string wanted;
    RunSwitch(BuyingMode::kLineupPick, panel, wanted);
    EXPECT_EQ(panel.checked, (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(wanted, Gbk("盖伦|安妮"));

    panel.Tick("亚索");
    RunSwitch(BuyingMode::kLineupPick, panel, wanted);  // off re-applies the line-up
    EXPECT_EQ(panel.checked, (std::vector<bool>{false, true, true, false, false}));
}

TEST(LineupPick, NoLineupChosenClearsEveryTick) {
    FakePanel panel({"亚索", "盖伦"});
    panel.Tick("亚索");
    std::string wanted;
    RunSwitch(BuyingMode::kLineupPick, panel, wanted);
    EXPECT_EQ(panel.checked, (std::vector<bool>{false, false}));
    EXPECT_EQ(wanted, "");

    FakePanel dash({"-", "盖伦"});  // unless an item is itself "-"
    RunSwitch(BuyingMode::kLineupPick, dash, wanted);
    EXPECT_EQ(wanted, "-");
}

// What the wanted list does meanwhile is the clear button's test (ui).
TEST(ClearChecks, UnticksEveryItem) {
    FakePanel panel({"亚索", "盖伦"});
    panel.Tick("亚索");
    panel.Tick("盖伦");
    ClearChecks(panel);
    EXPECT_EQ(panel.checked, (std::vector<bool>{false, false}));
}

struct RecordingShop : ShopInput {
    int foundX = -1;
    int foundY = -1;
    std::vector<std::string> calls;
    bool FindText(int x1, int y1, int x2, int y2, const std::string& names,
                  const std::string& colour, float similarity, int& x, int& y,
                  int& index) override {
        calls.push_back("find " + std::to_string(x1) + "," + std::to_string(y1) + "," +
                        std::to_string(x2) + "," + std::to_string(y2) + " " + names + " " + colour +
                        " " + std::to_string(similarity));
        x = foundX;
        y = foundY;
        index = foundX == -1 ? -1 : 0;
        return foundX != -1;
    }
    void MoveTo(int x, int y) override {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void LeftDoubleClick() override { calls.push_back("double"); }
    void KeyPress(int key) override { calls.push_back("key " + std::to_string(key)); }
};

TEST(ShopTick, ClicksAboveTheNameAndRerollsOnlyAfterAPurchase) {
    struct Case {
        int x;
        int y;
        bool reroll;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {612, 1020, true, {"move 662,970", "double", "key 68"}},
        {612, 1020, false, {"move 662,970", "double"}},
        {-1, -1, true, {}},
        {-1, 1020, true, {}},
        {612, -1, false, {}},
    };
    for (const Case& c : cases) {
        RecordingShop shop;
        shop.foundX = c.x;
        shop.foundY = c.y;
        EXPECT_EQ(ShopTick(shop, "A|B", c.reroll), !c.after.empty());
        ASSERT_FALSE(shop.calls.empty());
        EXPECT_EQ(shop.calls[0], "find 400,900,1500,500 A|B #121 0.950000");
        EXPECT_EQ(std::vector<std::string>(shop.calls.begin() + 1, shop.calls.end()), c.after);
    }
}

}  // namespace
}  // namespace kelvane::features
