#include "features/recipe_strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/trait_browser.h"

namespace kelvane::features {
namespace {

class FakeStrip : public StripHost {
  public:
    std::vector<std::string> events;
    int page = kStripFoldedPage;
    int heightPx = kStripFoldedHeightPx;
    int captured = -1;

    void CaptureMouse(int icon) override {
        captured = icon;
        events.push_back("capture " + std::to_string(icon));
    }
    void ReleaseMouse() override {
        captured = -1;
        events.push_back("release");
    }
    int CurrentPage() const override { return page; }
    void SetPage(int newPage) override {
        page = newPage;
        events.push_back("page " + std::to_string(newPage));
    }
    void SetHeight(int newHeightPx) override {
        heightPx = newHeightPx;
        events.push_back("height " + std::to_string(newHeightPx));
    }
};

constexpr int kIconPx = 56;

using Events = std::vector<std::string>;

TEST(RecipeStrip, PointingUnfoldsAndLeavingFolds) {
    FakeStrip host;
    RecipeStrip strip(host);
    strip.PointerMoved(3, 10, 10, kIconPx, kIconPx);
    EXPECT_EQ(host.events, (Events{"capture 3", "page 3", "height 620"}));
    EXPECT_TRUE(strip.Hovering(3));

    host.events.clear();
    strip.PointerMoved(3, 20, 30, kIconPx, kIconPx);  // still inside
    EXPECT_TRUE(host.events.empty());

    strip.PointerMoved(3, 30, 200, kIconPx, kIconPx);  // down onto the unfolded page
    EXPECT_EQ(host.events, (Events{"release", "height 62", "page 9"}));
    EXPECT_FALSE(strip.Hovering(3));

    host.events.clear();
    strip.PointerMoved(3, 30, 300, kIconPx, kIconPx);
    EXPECT_TRUE(host.events.empty());
}

TEST(RecipeStrip, FarEdgesCountAsInside) {
    struct Case {
        int x, y;
        bool inside;
    };
    for (const Case& c :
         {Case{0, 0, true}, Case{kIconPx, kIconPx, true}, Case{kIconPx + 1, 5, false},
          Case{5, kIconPx + 1, false}, Case{-1, 5, false}, Case{5, -1, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        FakeStrip host;
        RecipeStrip strip(host);
        strip.PointerMoved(4, c.x, c.y, kIconPx, kIconPx);
        EXPECT_EQ(strip.Hovering(4), c.inside);
    }
}

TEST(RecipeStrip, SlidingOntoTheNextIconFoldsThenUnfolds) {
    FakeStrip host;
    RecipeStrip strip(host);
    strip.PointerMoved(3, 50, 20, kIconPx, kIconPx);
    host.events.clear();
    // The captured icon sees the pointer leave first, then the next icon sees it.
    strip.PointerMoved(3, 62, 20, kIconPx, kIconPx);
    strip.PointerMoved(4, 1, 20, kIconPx, kIconPx);
    EXPECT_EQ(host.events,
              (Events{"release", "height 62", "page 9", "capture 4", "page 4", "height 620"}));
    EXPECT_EQ(host.captured, 4);
}

TEST(RecipeStrip, ClickOnThePointedIconFoldsAndAgainUnfolds) {
    FakeStrip host;
    RecipeStrip strip(host);
    strip.PointerMoved(3, 10, 10, kIconPx, kIconPx);
    host.events.clear();
    strip.LeftReleased(3);
    EXPECT_EQ(host.events, (Events{"height 62", "page 9"}));
    host.events.clear();
    strip.LeftReleased(3);
    EXPECT_EQ(host.events, (Events{"page 3", "height 620"}));
    // Moving off still folds, as the icon holds the capture all along.
    host.events.clear();
    strip.PointerMoved(3, 100, 10, kIconPx, kIconPx);
    EXPECT_EQ(host.events, (Events{"release", "height 62", "page 9"}));
}

TEST(RecipeStrip, EveryIconTogglesOnAClickAndNothingElseDoes) {
    for (int icon = 0; icon < kStripIconCount; ++icon) {
        SCOPED_TRACE(icon);
        FakeStrip host;
        RecipeStrip strip(host);
        strip.LeftReleased(icon);
        EXPECT_EQ(host.page, icon);
        EXPECT_EQ(host.heightPx, kStripUnfoldedHeightPx);
        strip.LeftReleased(icon);
        EXPECT_EQ(host.page, kStripFoldedPage);
        EXPECT_EQ(host.heightPx, kStripFoldedHeightPx);
    }
    FakeStrip host;
    RecipeStrip strip(host);
    strip.LeftReleased(9);
    strip.LeftReleased(-1);
    strip.PointerMoved(9, 1, 1, kIconPx, kIconPx);
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(strip.Hovering(9));
}

TEST(TraitBrowser, ButtonsShowTheirPages) {
    ASSERT_EQ(TraitButtons().size(), std::size_t{kOriginPageCount + kClassPageCount});
    const TraitButton* yordle = FindTraitButton("图形按钮_约德尔人");
    ASSERT_NE(yordle, nullptr);
    EXPECT_EQ(yordle->tabs, "选择夹1");
    EXPECT_EQ(yordle->page, 13);
    const TraitButton* ronin = FindTraitButton("图形按钮_浪人1");
    ASSERT_NE(ronin, nullptr);
    EXPECT_EQ(ronin->tabs, "选择夹2");
    EXPECT_EQ(ronin->page, 9);
    EXPECT_EQ(FindTraitButton("图形按钮_龙1"), nullptr);
}

}  // namespace
}  // namespace kelvane::features
