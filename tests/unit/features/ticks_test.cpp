// The level and recipe ticks on a screen of their own: the level is white on
// a plate of grey 150 and the item name grey 150 on black, shades that only
// each tick's own colour description parts from what lies around them
// ("#189" drops the plate, "#123" keeps the item name).
#include <gtest/gtest.h>

#include <map>

#include "engine/screen_kit.h"
#include "features/auto_buy.h"
#include "features/item_recipes.h"
#include "features/shop_odds.h"
#include "platform/fake/fake_input.h"
#include "platform/picture_screen.h"
#include "text/gbk.h"
#include "unit/engine/test_support.h"

namespace kelvane::features {
namespace {

using engine::testing::LongLine;
using engine::testing::Rows;

// Six distinct 5 x 7 glyphs and the characters they stand for.
const std::vector<std::pair<const char*, Rows>> kGlyphs = {
    {"6", {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {"级", {"#.###", "#...#", "##.#.", "#..#.", "#.#.#", "##..#", "#.#.#"}},
    {"女", {"..#..", "..#..", "#####", ".#..#", ".#.#.", "..#..", "##.##"}},
    {"神", {"#.#.#", "..###", "#.#.#", "#.###", "#.#.#", "#.###", "#..#."}},
    {"之", {"..#..", ".....", "####.", "..#..", ".#...", "#....", ".####"}},
    {"泪", {"#.###", "..#.#", "#.###", "..#.#", "#.###", "..#.#", "#.###"}},
};

class Screen {
  public:
    Screen() : pixels_(1920 * 1080 * 3, 0) {}
    void Fill(int x1, int y1, int x2, int y2, int grey) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) Set(x, y, grey);
    }
    // The glyphs of `utf8` side by side from (x, y), one column apart.
    void Write(int x, int y, const std::string& utf8, int grey) {
        for (std::size_t at = 0; at < utf8.size();) {
            const std::size_t length = static_cast<unsigned char>(utf8[at]) < 0x80 ? 1 : 3;
            const std::string character = utf8.substr(at, length);
            at += length;
            for (const auto& [text, rows] : kGlyphs) {
                if (character != text) continue;
                for (std::size_t r = 0; r < rows.size(); ++r)
                    for (std::size_t c = 0; c < rows[r].size(); ++c)
                        if (rows[r][c] == '#') Set(x + c, y + r, grey);
                x += static_cast<int>(rows[0].size()) + 1;
            }
        }
    }
    std::vector<std::uint8_t> pixels() const { return pixels_; }

  private:
    void Set(int x, int y, int grey) {
        for (int b = 0; b < 3; ++b)
            pixels_[(static_cast<std::size_t>(y) * 1920 + x) * 3 + b] =
                static_cast<std::uint8_t>(grey);
    }
    std::vector<std::uint8_t> pixels_;
};

struct RecordingStrip : OddsStrip {
    int visible = -1;
    std::map<std::string, std::string> labels;
    void SetPanelVisible(bool v) override { visible = v ? 1 : 0; }
    void SetLabelText(const char* name, const std::string& text) override { labels[name] = text; }
};

struct RecordingPanels : RecipePanels {
    std::map<std::string, bool> visible;
    void SetPanelVisible(const char* name, bool v) override { visible[name] = v; }
};

// The game's screen with "6级" in the level band, "女神之泪" in the item
// region and "神之" on a shop card, read by a kit whose dictionary holds the
// six glyphs.
class TicksOnTheScreen : public ::testing::Test {
  protected:
    TicksOnTheScreen() {
        Screen screen;
        screen.Fill(440, 1045, 520, 1079, 150);  // the level's plate
        screen.Write(452, 1055, "6级", 255);
        screen.Write(300, 600, "女神之泪", 150);
        screen.Write(600, 1000, "神之", 150);
        picture_ = std::make_unique<platform::PictureScreen>(1920, 1080, screen.pixels());
        kit_ = std::make_unique<engine::ScreenKit>(
            platform::Services{.screen = picture_.get(), .clock = &clock_, .input = &input_});
        std::string dictionary;
        for (const auto& [text, rows] : kGlyphs)
            dictionary += LongLine(rows, text::Gbk(text)) + "\r\n";
        EXPECT_EQ(kit_->SetDictionary(0, dictionary), 1);
    }

    engine::testing::ManualClock clock_;
    platform::fake::FakeInput input_{clock_};
    std::unique_ptr<platform::PictureScreen> picture_;
    std::unique_ptr<engine::ScreenKit> kit_;
};

TEST_F(TicksOnTheScreen, LevelTickReadsTheWhiteLevelOffItsPlate) {
    RecordingStrip strip;
    LevelTick(*kit_, strip);
    EXPECT_EQ(strip.visible, 1);
    EXPECT_EQ(strip.labels["透明标签_1费"], "25%");
    // The other specification cannot part the two.
    EXPECT_EQ(kit_->RecognizeText(440, 1045, 35, 35, "#123", 0.95f), "");
}

TEST_F(TicksOnTheScreen, RecipeTickReadsTheDarkerItemName) {
    RecordingPanels panels;
    RecipeTick(*kit_, panels);
    EXPECT_TRUE(panels.visible["外形框_女神泪滴"]);
    EXPECT_EQ(kit_->RecognizeText(240, 530, 800, 900, "#189", 0.95f), "");
}

// A card the game did not sell is bought again at the next tick, and the
// shop rerolled again, although its picture was not read again.
TEST_F(TicksOnTheScreen, ACardStillInTheShopIsClickedAgainAtEachTick) {
    ScreenKitShop shop(*kit_);
    const std::string wanted = text::Gbk("泪|神之");
    std::vector<std::vector<platform::InputRecord>> ticks;
    for (int tick = 0; tick < 3; ++tick) {
        input_.Clear();
        EXPECT_TRUE(ShopTick(shop, wanted, true));
        ticks.emplace_back();
        for (platform::fake::SentInput sent : input_.Sent()) {
            sent.record.mouse.timeMs = sent.record.key.timeMs = 0;  // the clock moves on
            ticks.back().push_back(sent.record);
        }
    }
    EXPECT_EQ(kit_->picturesRecognised, 1u);
    ASSERT_FALSE(ticks[0].empty());
    EXPECT_EQ(kit_->lastX, 650);  // above the name's first glyph at (600, 1000)
    EXPECT_EQ(kit_->lastY, 950);
    EXPECT_EQ(ticks[0].back().key.virtualKey, kRerollKey);
    EXPECT_EQ(ticks[1], ticks[0]);
    EXPECT_EQ(ticks[2], ticks[0]);
}

}  // namespace
}  // namespace kelvane::features
