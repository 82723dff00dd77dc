#include "features/side_panel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "text/gbk.h"

namespace kelvane::features {
namespace {

class FakePanels : public PanelHost {
  public:
    std::set<Panel> open;
    std::vector<std::string> events;
    int stripHeightPx = kStripUnfoldedHeightPx;

    bool IsVisible(Panel panel) const override { return open.contains(panel); }
    void SetVisible(Panel panel, bool visible) override {
        if (visible)
            open.insert(panel);
        else
            open.erase(panel);
        events.push_back((visible ? "show " : "hide ") + std::string(PanelName(panel)));
    }
    void SetStripHeight(int heightPx) override {
        stripHeightPx = heightPx;
        events.push_back("height " + std::to_string(heightPx));
    }
    void ShowMessage(const std::string& gbk) override { events.push_back("message " + gbk); }
    void PlayDonationSound() override { events.push_back("sound"); }
};

using enum Panel;

TEST(SidePanel, OpeningAPanelClosesItsListAndLeavesTheRestAlone) {
    struct Case {
        int button;
        Panel opens;
        std::set<Panel> survivors;  // of everything open before
    };
    const std::set<Panel> all{kOrigins, kClasses, kLineup, kGamble, kDonation, kRecipeStrip};
    for (const Case& c : std::vector<Case>{{1, kOrigins, {}},
                                           {2, kClasses, {}},
                                           {3, kLineup, {}},
                                           {4, kGamble, {}},
                                           {6, kDonation, {kOrigins}}}) {
        SCOPED_TRACE(c.button);
        FakePanels panels;
        panels.open = all;
        panels.open.erase(c.opens);
        PressBarButton(c.button, 0, panels);
        std::set<Panel> expected = c.survivors;
        expected.insert(c.opens);
        EXPECT_EQ(panels.open, expected);
        EXPECT_EQ(panels.events.back(),
                  c.button == 6 ? "sound" : "show " + std::string(PanelName(c.opens)));
    }
}

TEST(SidePanel, ClosingAPanelHidesOnlyIt) {
    for (const ToggleRow& row : ToggleTable()) {
        SCOPED_TRACE(row.button);
        FakePanels panels;
        panels.open = {row.panel, kRecipeStrip, kLineup, kOrigins};
        std::set<Panel> expected = panels.open;
        expected.erase(row.panel);
        PressBarButton(row.button, 0, panels);
        EXPECT_EQ(panels.open, expected);
    }
}

TEST(SidePanel, ClassButtonReplacesOriginsThenClosesItself) {
    FakePanels panels;
    PressBarButton(1, 0, panels);
    PressBarButton(2, 0, panels);
    EXPECT_EQ(panels.open, std::set<Panel>{kClasses});
    PressBarButton(2, 0, panels);
    EXPECT_TRUE(panels.open.empty());
}

TEST(SidePanel, DonationPictureLiesOverOriginsAndSoundsBothWays) {
    FakePanels panels;
    PressBarButton(1, 0, panels);
    PressBarButton(6, 0, panels);
    EXPECT_EQ(panels.open, (std::set<Panel>{kOrigins, kDonation}));
    EXPECT_EQ(panels.events.back(), "sound");
    PressBarButton(6, 0, panels);
    EXPECT_EQ(panels.open, std::set<Panel>{kOrigins});
    EXPECT_EQ(panels.events.back(), "sound");
    EXPECT_EQ(panels.events.end()[-2], "hide 图片框24");
}

TEST(SidePanel, SmallScreenGateOnlyShowsItsMessageEveryTime) {
    FakePanels panels;
    PressBarButton(3, 1, panels);
    for (int press = 0; press < 2; ++press) {
        panels.events.clear();
        PressBarButton(4, 1, panels);
        EXPECT_EQ(panels.events,
                  std::vector<std::string>{
                      "message " + text::Gbk("对不起，您的分辨率小于1920*1080，无法开启赌狗模式")});
    }
    EXPECT_EQ(panels.open, std::set<Panel>{kLineup});
    PressBarButton(1, 1, panels);
    EXPECT_EQ(panels.open, std::set<Panel>{kOrigins});
}

TEST(SidePanel, StripButtonShowsFoldedBesideOriginsAndFoldsOnHiding) {
    FakePanels panels;
    panels.open = {kOrigins, kClasses, kDonation, kGamble, kLineup};
    PressBarButton(5, 0, panels);
    EXPECT_EQ(panels.open, (std::set<Panel>{kOrigins, kRecipeStrip}));
    EXPECT_EQ(panels.events.end()[-2], "height 62");
    EXPECT_EQ(panels.events.back(), "show RecipeStripWindow");

    panels.stripHeightPx = kStripUnfoldedHeightPx;
    panels.events.clear();
    PressBarButton(5, 0, panels);
    EXPECT_EQ(panels.events, (std::vector<std::string>{"hide RecipeStripWindow", "height 62"}));
    EXPECT_EQ(panels.open, std::set<Panel>{kOrigins});
}

TEST(SidePanel, OtherButtonsDoNothing) {
    FakePanels panels;
    for (int button : {0, 7, 8, -1}) PressBarButton(button, 0, panels);
    EXPECT_TRUE(panels.events.empty());
}

}  // namespace
}  // namespace kelvane::features
