// The practice shop's scene drawn in memory and read the way the overlay
// reads it: grey = (blue 114 + green 587 + red 299) / 1000, the shop strip
// x 400..1500, y 900..1079 with "#121", the level band x 440.., y 1045..1079
// with "#189", the item region x 240..800, y 530..900 with "#123".
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/capture_buffer.h"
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

    // Where a line's cells and its shadow may paint.
    static Box LineBox(int x, int top, const std::string& text) {
        return {x, top, x + font->LineWidth(Text(text)), top + font->LineHeight()};
    }
    static Box NameBox(const ShopState& state, int card) {
        const auto i = static_cast<std::size_t>(card);
        return LineBox(kCardLeft + card * kCardStep + state.looks[i].nameInset,
                       state.looks[i].nameTop, state.cards[i]);
    }
    static Box FaceBox(int card) {
        const int left = kCardLeft + card * kCardStep;
        return {left + kCardBorder, kCardTop + kCardBorder, left + kCardWidth - 1 - kCardBorder,
                kCardBottom - kCardBorder};
    }
    static Box LevelBox(int level) {
        return LineBox(kLevelX, kLevelTop, std::to_string(level) + "级");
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

// A smooth line over a flat colour against the same line on black in white,
// whose pixels are the coverage itself.
TEST_F(ShopSceneTest, SmoothLinesBlendByCoverageInDrawLinesCells) {
    const std::u32string line = Text("天罡剑圣3级");
    const Bgr below{40, 90, 140};
    const Bgr ink{60, 185, 235};
    BgrPicture coverage = BgrPicture::Filled(120, 30, {0, 0, 0});
    BgrPicture blended = BgrPicture::Filled(120, 30, below);
    BgrPicture mono = BgrPicture::Filled(120, 30, below);
    const int end = font->DrawLineSmooth(coverage, 4, 5, line, {255, 255, 255});
    EXPECT_EQ(font->DrawLineSmooth(blended, 4, 5, line, ink), end);
    EXPECT_EQ(font->DrawLine(mono, 4, 5, line, ink), end);
    EXPECT_EQ(end, 4 + font->LineWidth(line));

    std::set<int> levels;
    for (int y = 0; y < coverage.height; ++y) {
        for (int x = 0; x < coverage.width; ++x) {
            const int a = coverage.Pixel(x, y)[0];
            levels.insert(a);
            if (a > 0) {
                ASSERT_TRUE(x >= 4 && x < end && y >= 5 && y < 5 + font->LineHeight())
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

// Each name is its smooth line in gold over the same line in the shadow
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
        font->DrawLineSmooth(expected, 1, 1, name, kShadow);
        font->DrawLineSmooth(expected, 0, 0, name, kNameGold);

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
    } cases[] = {
        {{kPlateGreyLow, kNameInsetLow, kNameTopLow}, 1, "暴风之剑"},
        {{kPlateGreyHigh, kNameInsetHigh, kNameTopHigh}, 9, "女神之泪"},
        {{kPlateGreyHigh, kNameInsetLow, kNameTopHigh}, 6, "锁子甲"},
        {{kPlateGreyLow, kNameInsetHigh, kNameTopLow}, 3, "大棒"},
        {{(kPlateGreyLow + kPlateGreyHigh) / 2, 15, 1050}, 7, "反曲之弓"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("plate " + std::to_string(c.look.plateGrey) + ", name at +" +
                     std::to_string(c.look.nameInset) + "," + std::to_string(c.look.nameTop) +
                     ", level " + std::to_string(c.level));
        ShopState state;
        state.roster = {{"天罡剑圣", 5}, {"铁骑统领", 4}, {"紫电", 3}, {"雪狼", 2}, {"赤焰", 1}};
        state.cards = {"天罡剑圣", "铁骑统领", "紫电", "雪狼", "赤焰"};
        state.looks.fill(c.look);
        state.level = c.level;
        state.item = c.item;
        const BgrPicture picture = Draw(state, SceneStyle::Game);

        const Box level = LevelBox(c.level);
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

        const Box item = LineBox(kItemX, kItemTop, c.item);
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
    state.looks.fill({kPlateGreyHigh, kNameInsetHigh, kNameTopHigh});
    EXPECT_EQ(Draw(state, SceneStyle::Mono).pixels, mono.pixels);

    // The game style is not the font's cells: exact matching misses it.
    EXPECT_NE(read(Draw(state, SceneStyle::Game), 400, 900, 1500, 1079, "#121"),
              "5级赤焰青岚墨鸦石卫");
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
