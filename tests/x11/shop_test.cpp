#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ocr/png_io.h"
#include "text/gbk.h"
#include "x11/shop_process.h"
#include "x11/x11_fixture.h"

namespace kelvane::testing {
namespace {

using text::Gbk;

class X11Shop : public X11Engine {
  protected:
    std::filesystem::path folder;
    std::unique_ptr<ShopProcess> shop;

    void SetUp() override {
        X11Engine::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(std::filesystem::exists(kShopFont)) << "font missing: " << kShopFont;
        folder = std::filesystem::path(KELVANE_BINARY_DIR) / "tests" / "x11" /
                 ("shop-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        // The dictionary is made from the same font and size the shop draws with.
        std::string errors;
        ASSERT_EQ(MakeShopDictionary(KELVANE_OCR, KELVANE_SOURCE_DIR,
                                     (folder / "pzzk.txt").string(), errors),
                  0)
            << errors;
        shop = ShopProcess::StartSample(KELVANE_SHOP, KELVANE_SOURCE_DIR,
                                        (folder / "stderr.txt").string());
        ASSERT_TRUE(kit->Bind(-1, 0, 0, 0, 0, 1));
        ASSERT_EQ(kit->SetDictionary(0, (folder / "pzzk.txt").string()), 1);
    }

    // Searches the shop strip as the buying tick does, until found or 5 s.
    bool FindInShop(const std::string& namesUtf8, int& x, int& y, int& index) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            if (kit->FindText(400, 900, 1500, 500, Gbk(namesUtf8), "#121", 0.95f, x, y, index)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    std::string ReadUntilStable(int x1, int y1, int x2, int y2, const char* colour,
                                const std::string& expectedUtf8) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            text = text::Utf8(kit->RecognizeText(x1, y1, x2, y2, colour, 0.95f));
            if (text == expectedUtf8) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return text;
    }

    std::string ErrorOutput() const {
        std::ifstream file(folder / "stderr.txt");
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
};

TEST_F(X11Shop, FindTextFindsTheFirstListedNamePresentAndADoubleClickBuysIt) {
    shop->Send("shop 赤焰 青岚 - 墨鸦 石卫");
    int x = -1, y = -1, index = -1;
    ASSERT_TRUE(FindInShop("白狐|墨鸦|赤焰", x, y, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(x, 480 + 3 * 200 + 12);  // the fourth card's name
    EXPECT_GE(y, 1045);
    EXPECT_LE(y, 1060);

    kit->MoveTo(x + 50, y - 50);
    kit->LeftDoubleClick();
    EXPECT_EQ(shop->ReadLine(), "bought 墨鸦");
    EXPECT_FALSE(kit->FindText(400, 900, 1500, 500, Gbk("墨鸦"), "#121", 0.95f, x, y, index));
    EXPECT_EQ(x, -1);
    ASSERT_TRUE(FindInShop("墨鸦|石卫", x, y, index));
    EXPECT_EQ(index, 2);
}

TEST_F(X11Shop, KeyDRerollsFromTheRoster) {
    shop->Send("shop 赤焰 - - - -");
    int x = -1, y = -1, index = -1;
    ASSERT_TRUE(FindInShop("赤焰", x, y, index));  // the shop is up
    shop->Send("roster 紫电");
    kit->KeyPress(68);
    EXPECT_EQ(shop->ReadLine(), "reroll");
    // Every card now holds the roster's one name.
    const std::string strip = text::Utf8(kit->RecognizeText(400, 900, 1500, 500, "#121", 0.95f));
    EXPECT_EQ(strip, "紫电紫电紫电紫电紫电");
}

TEST_F(X11Shop, LevelStripAndItemReadApartByTheirThresholds) {
    shop->Send("shop 赤焰 青岚 - 墨鸦 石卫");
    shop->Send("level 5");
    shop->Send("item 暴风之剑");
    EXPECT_EQ(ReadUntilStable(240, 530, 800, 900, "#123", "暴风之剑"), "暴风之剑");
    EXPECT_EQ(ReadUntilStable(440, 1045, 35, 35, "#189", "5级"), "5级");
    // The strip sees the level too, left of the first card, on the names' line.
    EXPECT_EQ(ReadUntilStable(400, 900, 1500, 500, "#121", "5级赤焰青岚墨鸦石卫"),
              "5级赤焰青岚墨鸦石卫");
    shop->Send("item");
    EXPECT_EQ(ReadUntilStable(240, 530, 800, 900, "#123", ""), "");
}

TEST_F(X11Shop, ABadCommandIsReportedAndChangesNothing) {
    shop->Send("shop 赤焰 - - - -");
    shop->Send("shop 赤焰 青岚");
    shop->Send("level nine");
    shop->Send("bogus 1");
    shop->Send("level 7");
    EXPECT_EQ(ReadUntilStable(440, 1045, 35, 35, "#189", "7级"), "7级");
    int x = -1, y = -1, index = -1;
    ASSERT_TRUE(FindInShop("赤焰", x, y, index));
    EXPECT_EQ(x, 480 + 12);
    const std::string errors = ErrorOutput();
    EXPECT_NE(errors.find("shop needs 5 names"), std::string::npos) << errors;
    EXPECT_NE(errors.find("level needs one number"), std::string::npos) << errors;
    EXPECT_NE(errors.find("unknown command 'bogus'"), std::string::npos) << errors;
}

TEST_F(X11Shop, EchoAnswersOnceEverythingBeforeItIsOnScreen) {
    shop->Send("shop 赤焰 - - - -");
    int x = -1, y = -1, index = -1;
    ASSERT_TRUE(FindInShop("赤焰", x, y, index));  // the window is up
    shop->Send("shop 紫电 - 石卫 - 青岚");
    shop->Send("level 8");
    shop->Send("echo shop 2 up");
    ASSERT_EQ(shop->ReadLine(), "shop 2 up");
    // Read once, at once: no waiting for the picture to arrive.
    EXPECT_EQ(text::Utf8(kit->RecognizeText(400, 900, 1500, 500, "#121", 0.95f)),
              "8级紫电石卫青岚");
}

// Without --mono the window shows the game style, the same picture --render
// draws from the same seed and commands.
TEST_F(X11Shop, TheWindowShowsWhatRenderDraws) {
    shop.reset();
    const std::vector<std::string> commands = {"shop 赤焰 青岚 - 墨鸦 石卫", "level 6",
                                               "item 女神之泪", "shop 白狐 - 雪狼 墨鸦 -"};
    std::ofstream(folder / "scenario.txt") << commands[0] << "\n"
                                           << commands[1] << "\n"
                                           << commands[2] << "\n"
                                           << commands[3] << "\n";
    const std::vector<std::string> arguments = {
        "--font",       kShopFont,  "--pixel-size",
        kShopPixelSize, "--roster", std::string(KELVANE_SOURCE_DIR) + "/sample/roster.txt",
        "--seed",       "11"};
    std::vector<std::string> render = arguments;
    render.insert(render.end(), {"--scenario", (folder / "scenario.txt").string(), "--render",
                                 (folder / "game.png").string()});
    std::string errors;
    ASSERT_EQ(RunProgram(KELVANE_SHOP, render, {"DISPLAY=:4097"}, errors), 0) << errors;
    ocr::BgrPicture rendered;
    ASSERT_TRUE(ocr::ReadPng((folder / "game.png").string(), rendered, errors)) << errors;
    ASSERT_EQ(rendered.width, 1920);
    ASSERT_EQ(rendered.height, 1080);

    shop = std::make_unique<ShopProcess>(KELVANE_SHOP, arguments, (folder / "stderr.txt").string());
    for (const std::string& command : commands) shop->Send(command);
    shop->Send("echo drawn");
    ASSERT_EQ(shop->ReadLine(), "drawn");
    bool same = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        int x1 = 0, y1 = 0, x2 = 1919, y2 = 1079;
        ASSERT_TRUE(kit->CaptureRegion(x1, y1, x2, y2));
        same = kit->picture.pixels == rendered.pixels;
        if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (!same && std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(same);
    // A font dictionary no longer reads the names exactly.
    EXPECT_NE(text::Utf8(kit->RecognizeText(400, 900, 1500, 500, "#121")), "6级白狐雪狼墨鸦");
}

// kelvane-ocr --screen reads the live display the way dictionary authors use
// it against the running game; --click then clicks the found name.
TEST_F(X11Shop, TheToolReadsAndClicksTheLiveScreen) {
    shop->Send("shop 赤焰 青岚 - 墨鸦 石卫");
    shop->Send("level 5");
    int x = -1, y = -1, index = -1;
    ASSERT_TRUE(FindInShop("墨鸦", x, y, index));
    ASSERT_EQ(ReadUntilStable(440, 1045, 35, 35, "#189", "5级"), "5级");

    const std::string display = "DISPLAY=" + TestDisplay();
    const std::string dictionary = (folder / "pzzk.txt").string();
    std::string errors;
    std::string output;
    EXPECT_EQ(RunProgram(KELVANE_OCR,
                         {"recognize", "--dict", dictionary, "--colour", "#189", "--similarity",
                          "0.95", "--rect", "440,1045,35,35", "--screen"},
                         {display}, errors, &output),
              0)
        << errors;
    EXPECT_EQ(output, "5级\n");

    EXPECT_EQ(
        RunProgram(KELVANE_OCR,
                   {"find", "--dict", dictionary, "--names", "白狐|墨鸦", "--colour", "#121",
                    "--similarity", "0.95", "--rect", "400,900,1500,500", "--screen", "--click"},
                   {display}, errors, &output),
        0)
        << errors;
    EXPECT_EQ(output, std::to_string(x) + " " + std::to_string(y) + " 2\n");
    EXPECT_EQ(PointerPosition(), (platform::Point{x, y}));

    // No display: one line, exit 2; --click on a picture file is refused.
    EXPECT_EQ(
        RunProgram(KELVANE_OCR, {"recognize", "--dict", dictionary, "--colour", "#189", "--screen"},
                   {"DISPLAY=:4097"}, errors),
        2);
    EXPECT_NE(errors.find("cannot open the X display"), std::string::npos) << errors;
    EXPECT_EQ(RunProgram(KELVANE_OCR,
                         {"find", "--dict", dictionary, "--names", "墨鸦", "--colour", "#121",
                          "--click", KELVANE_SOURCE_DIR "/tests/data/shop_strip.png"},
                         {display}, errors),
              2);
    EXPECT_NE(errors.find("--click needs --screen"), std::string::npos) << errors;
}

// --render needs no display; --mono renders the plain picture, which the
// tool reads with a dictionary made from the shop's font.
TEST(ShopRender, WritesTheSceneWithoutADisplay) {
    const std::filesystem::path folder =
        std::filesystem::path(KELVANE_BINARY_DIR) / "tests" / "x11" / "shop-render";
    std::filesystem::create_directories(folder);
    std::string errors;
    ASSERT_EQ(
        MakeShopDictionary(KELVANE_OCR, KELVANE_SOURCE_DIR, (folder / "pzzk.txt").string(), errors),
        0)
        << errors;
    const std::string scenario = KELVANE_SOURCE_DIR "/scripts/practice/opening.txt";
    const std::string mono = (folder / "mono.png").string();
    const std::string game = (folder / "game.png").string();
    for (const auto& [style, picture] :
         {std::pair<std::string, std::string>{"--mono", mono}, {"--seed", game}}) {
        std::vector<std::string> arguments = {"--font",       kShopFont,    "--pixel-size",
                                              kShopPixelSize, "--scenario", scenario,
                                              "--render",     picture,      style};
        if (style == "--seed") arguments.push_back("5");
        ASSERT_EQ(RunProgram(KELVANE_SHOP, arguments, {"DISPLAY=:4097"}, errors), 0) << errors;
        ocr::BgrPicture read;
        ASSERT_TRUE(ocr::ReadPng(picture, read, errors)) << errors;
        EXPECT_EQ(read.width, 1920);
        EXPECT_EQ(read.height, 1080);
    }

    auto recognize = [&](const std::string& picture, const char* colour, const char* rect) {
        std::string output;
        EXPECT_EQ(RunProgram(KELVANE_OCR,
                             {"recognize", "--dict", (folder / "pzzk.txt").string(), "--colour",
                              colour, "--rect", rect, picture},
                             {}, errors, &output),
                  0)
            << errors;
        return output;
    };
    EXPECT_EQ(recognize(mono, "#121", "400,900,1500,1079"), "6级赤焰青岚墨鸦石卫\n");
    EXPECT_EQ(recognize(mono, "#189", "440,1045,474,1079"), "6级\n");
    EXPECT_EQ(recognize(mono, "#123", "240,530,800,900"), "女神之泪\n");
    EXPECT_NE(recognize(game, "#121", "400,900,1500,1079"), "6级赤焰青岚墨鸦石卫\n");
}

TEST(ShopStartUp, BadOptionsAndNoDisplayGiveOneLineAndExitTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string expected;
    } cases[] = {
        {{"--pixel-size", "0"}, {}, "--pixel-size"},
        {{"--font", "/nonexistent.ttf"}, {}, "kelvane-shop:"},
        {{"--roster", "/nonexistent.txt"}, {}, "cannot read roster"},
        {{"--wat", "1"}, {}, "unknown option"},
        {{"--mono", "--seed", "x"}, {}, "--seed needs"},
        {{"--render"}, {}, "needs a value"},
        {{"--render", "/nonexistent/shop.png"}, {"DISPLAY=:4097"}, "cannot write picture"},
        {{}, {"DISPLAY=:4097"}, "cannot open X display"},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(RunProgram(KELVANE_SHOP, c.arguments, c.environment, errors), 2);
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

}  // namespace
}  // namespace kelvane::testing
