// The practice shop's scene drawn in memory and read the way the overlay
// reads it: grey = (blue 114 + green 587 + red 299) / 1000, the shop strip
// x 400..1500, y 900..1079 with "#121", the level band x 440.., y 1045..1079
// with "#189", the item region x 240..800, y 530..900 with "#123".
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/capture_buffer.h"
#include "engine/colour.h"
#include "engine/dictionary.h"
#include "engine/recognition.h"
#include "ocr/dictionary_writer.h"
#include "shop/shop_scene.h"
#include "text/gbk.h"

namespace kelvane::shop {
namespace {

using ocr::Bgr;
using ocr::BgrPicture;

constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

int Grey(const BgrPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.Pixel(x, y);
    return (p[0] * 114 + p[1] * 587 + p[2] * 299) / 1000;
}

Bgr At(const BgrPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

// Inclusive.
struct Box {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Rows of the box's pixels whose grey is at least `threshold`.
std::pair<int, int> RowsAtLeast(const BgrPicture& picture, const Box& box, int threshold) {
    int first = 1 << 30;
    int last = -1;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            if (Grey(picture, x, y) >= threshold) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
        }
    }
    return {first, last};
}

class ShopSceneTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        font = ocr::FontRenderer::Open(kFont, 16, error);
        ASSERT_NE(font, nullptr) << error;
    }
    static void TearDownTestSuite() { font.reset(); }

    static inline std::unique_ptr<ocr::FontRenderer> font;

    static void Run(ShopState& state, std::mt19937& random, const std::string& line) {
        const Command command = ParseCommand(line);
        ASSERT_NE(command.kind, CommandKind::Invalid) << line << ": " << command.error;
        Apply(command, state, random);
    }

    static std::u32string Text(const std::string& utf8) {
        std::u32string text;
        EXPECT_TRUE(ocr::DecodeUtf8(utf8, text));
        return text;
    }

    // Where a line started shift64 / 64 px right of x and its shadow may
    // paint: unhinted edges may reach a column past the advances.
    static Box LineBox(int x, int shift64, int top, const std::string& text) {
        const int right = x + (shift64 + font->LineWidthSubpixel(Text(text)) + 63) / 64;
        return {x - 1, top, right + 2, top + font->LineHeight()};
    }
    static Box NameBox(const ShopState& state, int card) {
        const auto i = static_cast<std::size_t>(card);
        return LineBox(kCardLeft + card * kCardStep + state.looks[i].nameInset,
                       state.looks[i].nameShift64, state.looks[i].nameTop, state.cards[i]);
    }
    static Box FaceBox(int card) {
        const int left = kCardLeft + card * kCardStep;
        return {left + kCardBorder, kCardTop + kCardBorder, left + kCardWidth - 1 - kCardBorder,
                kCardBottom - kCardBorder};
    }
    static Box LevelBox(const ShopState& state) {
        return LineBox(kLevelX, state.levelShift64, kLevelTop, std::to_string(state.level) + "级");
    }

    static BgrPicture Draw(const ShopState& state, SceneStyle style) {
        BgrPicture picture;
        DrawScene(state, *font, picture, style);
        EXPECT_EQ(picture.width, kScreenWidth);
        EXPECT_EQ(picture.height, kScreenHeight);
        return picture;
    }

    // A shop of the game style after `lines`, its looks drawn from `seed`.
    static ShopState GameShop(unsigned seed, const std::vector<std::string>& lines) {
        ShopState state;
        state.varyLooks = true;
        std::mt19937 random(seed);
        for (const std::string& line : lines) Run(state, random, line);
        return state;
    }
};

// A sub-pixel line over a flat colour against the same line on black in
// white, whose pixels are the coverage itself.
TEST_F(ShopSceneTest, SubpixelLinesBlendByCoverage) {
    const std::u32string line = Text("天罡剑圣3级");
    const Bgr below{40, 90, 140};
    const Bgr ink{60, 185, 235};
    BgrPicture coverage = BgrPicture::Filled(120, 30, {0, 0, 0});
    BgrPicture blended = BgrPicture::Filled(120, 30, below);
    const int x64 = 4 * 64 + 40;
    const int end64 = font->DrawLineSubpixel(coverage, x64, 5, line, {255, 255, 255});
    EXPECT_EQ(font->DrawLineSubpixel(blended, x64, 5, line, ink), end64);
    EXPECT_EQ(end64, x64 + font->LineWidthSubpixel(line));

    std::set<int> levels;
    for (int y = 0; y < coverage.height; ++y) {
        for (int x = 0; x < coverage.width; ++x) {
            const int a = coverage.Pixel(x, y)[0];
            levels.insert(a);
            if (a > 0) {
                ASSERT_TRUE(x >= 3 && x <= end64 / 64 + 1 && y >= 5 && y < 5 + font->LineHeight())
                    << x << "," << y;
            }
            const std::uint8_t* p = blended.Pixel(x, y);
            const std::uint8_t expected[3] = {ink.blue, ink.green, ink.red};
            const std::uint8_t under[3] = {below.blue, below.green, below.red};
            for (int channel = 0; channel < 3; ++channel) {
                const double value = (under[channel] * (255 - a) + expected[channel] * a) / 255.0;
                ASSERT_NEAR(p[channel], value, 0.5) << x << "," << y;
            }
        }
    }
    EXPECT_GT(levels.size(), 10u);
    EXPECT_TRUE(levels.count(0) == 1 && levels.count(255) == 1);
}

// Glyphs stand at quarter pixels: a start a whole pixel further moves the
// same picture one column, a quarter gives other pixels, and starts between
// quarters take the nearest. Advances are the font's own, not whole pixels,
// so a digit moves what follows it by a fraction.
TEST_F(ShopSceneTest, SubpixelLinesStandAtQuarterPixelsWithNaturalAdvances) {
    const std::u32string line = Text("3级天罡");
    auto draw = [](int x64, const std::u32string& text) {
        BgrPicture picture = BgrPicture::Filled(90, 24, {0, 0, 0});
        font->DrawLineSubpixel(picture, x64, 2, text, {255, 255, 255});
        return picture;
    };
    auto movedRight = [](const BgrPicture& picture) {
        BgrPicture moved = BgrPicture::Filled(picture.width, picture.height, {0, 0, 0});
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 1; x < picture.width; ++x) moved.Set(x, y, At(picture, x - 1, y));
        }
        return moved;
    };
    const BgrPicture start = draw(5 * 64, line);
    EXPECT_EQ(draw(6 * 64, line).pixels, movedRight(start).pixels);
    std::set<std::vector<std::uint8_t>> phases;
    for (int quarter = 0; quarter < 4; ++quarter) {
        phases.insert(draw(5 * 64 + 16 * quarter, line).pixels);
    }
    EXPECT_EQ(phases.size(), 4u);
    const std::u32string one = Text("天");
    EXPECT_EQ(draw(5 * 64 + 7, one).pixels, draw(5 * 64, one).pixels);
    EXPECT_EQ(draw(5 * 64 + 9, one).pixels, draw(5 * 64 + 16, one).pixels);
    EXPECT_EQ(draw(5 * 64 + 56, one).pixels, draw(6 * 64, one).pixels);

    EXPECT_NE(font->LineWidthSubpixel(Text("3")) % 64, 0);
    EXPECT_EQ(font->LineWidthSubpixel(line),
              font->LineWidthSubpixel(Text("3级")) + font->LineWidthSubpixel(Text("天罡")));
}

// Each name is its sub-pixel line in gold over the same line in the shadow
// colour one pixel down and right, both over the card's plate.
TEST_F(ShopSceneTest, GameNamesAreSmoothGoldOverAShadowOneDownOneRight) {
    const ShopState state = GameShop(7, {"shop 赤焰 青岚 天罡剑圣 墨鸦 石卫"});
    const BgrPicture picture = Draw(state, SceneStyle::Game);
    for (int card = 0; card < kCardCount; ++card) {
        SCOPED_TRACE("card " + std::to_string(card));
        const Box box = NameBox(state, card);
        // The plate only changes from row to row: one column right of the
        // name gives it.
        BgrPicture expected =
            BgrPicture::Filled(box.right - box.left + 1, box.bottom - box.top + 1, {});
        for (int y = 0; y < expected.height; ++y) {
            for (int x = 0; x < expected.width; ++x) {
                expected.Set(x, y, At(picture, FaceBox(card).right - 5, box.top + y));
            }
        }
        const BgrPicture plate = expected;
        const std::u32string name = Text(state.cards[static_cast<std::size_t>(card)]);
        const CardLook& look = state.looks[static_cast<std::size_t>(card)];
        const int x64 =
            (kCardLeft + card * kCardStep + look.nameInset - box.left) * 64 + look.nameShift64;
        font->DrawLineSubpixel(expected, x64 + 64, 1, name, kShadow);
        font->DrawLineSubpixel(expected, x64, 0, name, kNameGold);

        std::set<int> nameGreys;
        int shadowed = 0;
        for (int y = 0; y < expected.height; ++y) {
            for (int x = 0; x < expected.width; ++x) {
                ASSERT_EQ(At(picture, box.left + x, box.top + y), At(expected, x, y))
                    << "at " << box.left + x << "," << box.top + y;
                const int grey = Grey(expected, x, y);
                if (grey >= 121) nameGreys.insert(grey);
                // Nearer the shadow's grey (10) than the plate's.
                if (2 * grey < Grey(plate, x, y) + 10) ++shadowed;
            }
        }
        EXPECT_GT(nameGreys.size(), 2u) << "the name's edges blend into its plate";
        EXPECT_EQ(*nameGreys.rbegin(), 185) << "whole pixels are gold";
        EXPECT_GT(shadowed, 10);
    }
}

TEST_F(ShopSceneTest, LooksVaryFromCardToCardAndRepeatWithTheSeed) {
    const std::vector<std::string> lines = {"shop 赤焰 赤焰 赤焰 赤焰 赤焰"};
    const ShopState state = GameShop(7, lines);
    const BgrPicture picture = Draw(state, SceneStyle::Game);
    std::set<int> plates;
    std::set<int> nameLefts;
    std::set<int> nameTops;
    for (int card = 0; card < kCardCount; ++card) {
        const Box face = FaceBox(card);
        plates.insert(Grey(picture, face.right - 5, (face.top + face.bottom) / 2));
        int left = 1 << 30;
        int top = 1 << 30;
        for (int y = face.top; y <= face.bottom; ++y) {
            for (int x = face.left; x <= face.right; ++x) {
                if (Grey(picture, x, y) < 121) continue;
                left = std::min(left, x - (kCardLeft + card * kCardStep));
                top = std::min(top, y);
            }
        }
        nameLefts.insert(left);
        nameTops.insert(top);
    }
    EXPECT_GT(plates.size(), 2u);
    EXPECT_GT(nameLefts.size(), 2u);
    EXPECT_GT(nameTops.size(), 2u);

    EXPECT_EQ(Draw(GameShop(7, lines), SceneStyle::Game).pixels, picture.pixels);
    EXPECT_NE(Draw(GameShop(8, lines), SceneStyle::Game).pixels, picture.pixels);

    // A reroll to the same names gives the cards new looks.
    ShopState rerolled = state;
    rerolled.roster = {{"赤焰", 1}};
    std::mt19937 random(99);
    Reroll(rerolled, random);
    EXPECT_EQ(rerolled.cards, state.cards);
    EXPECT_NE(Draw(rerolled, SceneStyle::Game).pixels, picture.pixels);
}

// The looks at the ends of their ranges, with the longest names, each level
// plate and item panels of several greys: the thresholds see the text alone.
TEST_F(ShopSceneTest, EachThresholdSeesItsOwnTextAtEveryLook) {
    struct Case {
        CardLook look;
        int level;
        const char* item;
        int lineShift64;  // the level's and the item's
    } cases[] = {
        {{kPlateGreyLow, kNameInsetLow, kNameTopLow, 0}, 1, "暴风之剑", 0},
        {{kPlateGreyHigh, kNameInsetHigh, kNameTopHigh, kShift64High}, 9, "女神之泪", kShift64High},
        {{kPlateGreyHigh, kNameInsetLow, kNameTopHigh, 24}, 6, "锁子甲", 40},
        {{kPlateGreyLow, kNameInsetHigh, kNameTopLow, 40}, 3, "大棒", 24},
        {{(kPlateGreyLow + kPlateGreyHigh) / 2, 15, 1050, 8}, 7, "反曲之弓", 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("plate " + std::to_string(c.look.plateGrey) + ", name at +" +
                     std::to_string(c.look.nameInset) + " +" + std::to_string(c.look.nameShift64) +
                     "/64," + std::to_string(c.look.nameTop) + ", level " +
                     std::to_string(c.level) + " and item +" + std::to_string(c.lineShift64) +
                     "/64");
        ShopState state;
        state.roster = {{"天罡剑圣", 5}, {"铁骑统领", 4}, {"紫电", 3}, {"雪狼", 2}, {"赤焰", 1}};
        state.cards = {"天罡剑圣", "铁骑统领", "紫电", "雪狼", "赤焰"};
        state.looks.fill(c.look);
        state.level = c.level;
        state.item = c.item;
        state.levelShift64 = c.lineShift64;
        state.itemShift64 = c.lineShift64;
        const BgrPicture picture = Draw(state, SceneStyle::Game);

        const Box level = LevelBox(state);
        Box names[kCardCount];
        for (int card = 0; card < kCardCount; ++card) names[card] = NameBox(state, card);
        for (int y = 900; y <= 1079; ++y) {
            for (int x = 400; x <= 1500; ++x) {
                const int grey = Grey(picture, x, y);
                int card = 0;
                while (card < kCardCount && !names[card].Holds(x, y)) ++card;
                if (card < kCardCount) {
                    ASSERT_LT(grey, 189) << "name pixel at " << x << "," << y;
                    if (grey >= 121) {
                        ASSERT_TRUE(FaceBox(card).Holds(x, y)) << x << "," << y;
                    }
                } else if (!level.Holds(x, y)) {
                    ASSERT_LT(grey, 121) << "strip pixel at " << x << "," << y;
                }
            }
        }

        // The level: seen by "#189" inside the band, left of the first card,
        // on rows the names share.
        int bright = 0;
        for (int y = 1045; y <= 1079; ++y) {
            for (int x = 440; x < kCardLeft; ++x) bright += Grey(picture, x, y) >= 189 ? 1 : 0;
        }
        EXPECT_GT(bright, 30);
        EXPECT_LT(level.right, kCardLeft + kNameInsetLow);
        const auto [levelFirst, levelLast] = RowsAtLeast(picture, level, 121);
        for (int card = 0; card < kCardCount; ++card) {
            const auto [first, last] = RowsAtLeast(picture, names[card], 121);
            EXPECT_LE(first, levelLast);
            EXPECT_GE(last, levelFirst);
        }

        const Box item = LineBox(kItemX, c.lineShift64, kItemTop, c.item);
        int itemPixels = 0;
        for (int y = 530; y <= 900; ++y) {
            for (int x = 240; x <= 800; ++x) {
                if (item.Holds(x, y)) {
                    itemPixels += Grey(picture, x, y) >= 200 ? 1 : 0;
                } else {
                    ASSERT_LT(Grey(picture, x, y), 123) << "item region pixel at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(itemPixels, 20);
    }
}

// The mono style is the plain picture: a dictionary of the font's own cells
// reads it exactly, wherever the game style would have put the names.
TEST_F(ShopSceneTest, MonoIsReadExactlyByTheFontsCells) {
    std::string dictionary;
    for (char32_t c : Text("0123456789级赤焰青岚墨鸦石卫暴风之剑")) {
        ocr::GlyphCell cell;
        ASSERT_TRUE(font->RenderCell(c, cell));
        dictionary += ocr::DictionaryLine(cell, text::Gbk(ocr::EncodeUtf8(c))) + "\r\n";
    }
    engine::DictionarySlot slot;
    engine::LoadDictionaryText(slot, dictionary);
    auto read = [&slot](const BgrPicture& picture, int x1, int y1, int x2, int y2,
                        const char* colour) {
        std::vector<std::uint8_t> pixels;
        for (int y = y1; y <= y2; ++y) {
            const std::uint8_t* row = picture.Pixel(x1, y);
            pixels.insert(pixels.end(), row, row + (x2 - x1 + 1) * 3);
        }
        engine::CaptureBuffer buffer;
        buffer.Hold(std::move(pixels), x2 - x1 + 1, y2 - y1 + 1);
        return text::Utf8(engine::RecognizePicture(slot, buffer, colour, 0.0f, "", 0, nullptr));
    };

    const std::vector<std::string> lines = {"shop 赤焰 青岚 - 墨鸦 石卫", "level 5",
                                            "item 暴风之剑"};
    ShopState state = GameShop(3, lines);
    const BgrPicture mono = Draw(state, SceneStyle::Mono);
    EXPECT_EQ(read(mono, 400, 900, 1500, 1079, "#121"), "5级赤焰青岚墨鸦石卫");
    EXPECT_EQ(read(mono, 440, 1045, 474, 1079, "#189"), "5级");
    EXPECT_EQ(read(mono, 240, 530, 800, 900, "#123"), "暴风之剑");
    state.looks.fill({kPlateGreyHigh, kNameInsetHigh, kNameTopHigh, 40});
    state.levelShift64 = 40;
    state.itemShift64 = 40;
    EXPECT_EQ(Draw(state, SceneStyle::Mono).pixels, mono.pixels);

    // The game style is not the font's cells: exact matching misses it.
    EXPECT_NE(read(Draw(state, SceneStyle::Game), 400, 900, 1500, 1079, "#121"),
              "5级赤焰青岚墨鸦石卫");
}

// What a game's sub-pixel text does to a dictionary: the same text, started
// a quarter pixel further each time, binarises to other cells with each of
// the features' colour descriptions; a whole pixel further, to the same
// cells one column on, so it is the phase that changes the shape.
TEST_F(ShopSceneTest, EachPhaseBinarisesToCellsOfItsOwn) {
    struct Case {
        const char* colour;
        const char* text;
        int x;  // the line's whole-pixel place
        int top;
        void (*place)(ShopState&, const char* text, int shift64);
    } cases[] = {
        {"#121", "赤焰", kCardLeft + 12, 1050,
         [](ShopState& state, const char* text, int shift64) {
             state.cards = {"-", "-", "-", "-", "-"};
             state.cards[0] = text;
             state.looks[0] = {40, 12, 1050, shift64};
         }},
        {"#189", "5级", kLevelX, kLevelTop,
         [](ShopState& state, const char*, int shift64) {
             state.level = 5;
             state.levelShift64 = shift64;
         }},
        {"#123", "女神之泪", kItemX, kItemTop,
         [](ShopState& state, const char* text, int shift64) {
             state.item = text;
             state.itemShift64 = shift64;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.colour) + " " + c.text);
        const int width = font->LineWidthSubpixel(Text(c.text)) / 64 + 4;
        // The line's cells from one column left of its place, binarised by
        // the engine as recognition does.
        auto cells = [&](int shift64) {
            ShopState state;
            c.place(state, c.text, shift64);
            const BgrPicture picture = Draw(state, SceneStyle::Game);
            const int left = c.x - 1 + shift64 / 64;
            std::vector<std::uint8_t> pixels;
            for (int y = c.top; y < c.top + font->LineHeight(); ++y) {
                const std::uint8_t* row = picture.Pixel(left, y);
                pixels.insert(pixels.end(), row, row + width * 3);
            }
            engine::CaptureBuffer buffer;
            buffer.Hold(std::move(pixels), width, font->LineHeight());
            return engine::Binarize(buffer, c.colour, 0);
        };
        const engine::ForegroundMask whole = cells(0);
        EXPECT_GT(std::count(whole.begin(), whole.end(), 1), 20);
        EXPECT_EQ(cells(64), whole);
        std::set<engine::ForegroundMask> phases = {whole};
        for (int quarter = 1; quarter < 4; ++quarter) phases.insert(cells(16 * quarter));
        EXPECT_GE(phases.size(), 3u);
    }
}

TEST(ShopCommandTest, EchoKeepsTheRestOfItsLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"echo ready", "ready"},
        {"  echo \t shop 1 is up  ", "shop 1 is up  "},
        {"echo", ""},
        {"echo 赤焰 青岚", "赤焰 青岚"},
    };
    for (const auto& [line, text] : cases) {
        const Command command = ParseCommand(line);
        EXPECT_EQ(command.kind, CommandKind::Echo) << line;
        EXPECT_EQ(command.text, text) << line;
    }
    EXPECT_EQ(ParseCommand("echoes").kind, CommandKind::Invalid);
}

}  // namespace
}  // namespace kelvane::shop
