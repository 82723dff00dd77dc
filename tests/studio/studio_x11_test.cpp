// kelvane-glyphs on a real X server, worked as its users work it: the
// rectangle dragged over the text with the pointer, the text typed, the
// sample added and the dictionary saved with keys; kelvane-ocr then reads the
// picture with what was saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/dictionary.h"
#include "studio/sample_picture.h"
#include "studio/studio_process.h"
#include "studio/x_desk.h"
#include "text/gbk.h"
#include "tools/tool_process.h"

namespace kelvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

std::string DisplayOfFixture() {
    const char* state = std::getenv("KELVANE_XVFB_STATE");
    std::ifstream file(state != nullptr ? state : "");
    for (std::string line; std::getline(file, line);)
        if (line.starts_with("display=")) return line.substr(8);
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? display : "";
}

std::string RectArgument(const QRect& area) {
    return std::to_string(area.left()) + "," + std::to_string(area.top()) + "," +
           std::to_string(area.right()) + "," + std::to_string(area.bottom());
}

// The texts of a dictionary's entries, in UTF-8.
std::vector<std::string> EntryTexts(const std::string& dictionaryText) {
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < dictionaryText.size()) {
        std::size_t end = dictionaryText.find("\r\n", start);
        if (end == std::string::npos) end = dictionaryText.size();
        const std::string line = dictionaryText.substr(start, end - start);
        start = end + 2;
        if (line.empty() || line == engine::kSubPixelMark) continue;
        const std::size_t first = line.find('$');
        const std::size_t second = line.find('$', first + 1);
        texts.push_back(text::Utf8(line.substr(first + 1, second - first - 1)));
    }
    return texts;
}

class GlyphStudioOnX : public ::testing::Test {
  protected:
    const std::string display = DisplayOfFixture();
    XDesk desk{display};
    TempFolder folder;
    SamplePicture sample;
    std::string picture;

    void SetUp() override {
        ASSERT_TRUE(desk.Connected()) << "no X server on '" << display << "'";
        sample = PaintSamplePicture();
        picture = folder.Path("shop.png");
        ASSERT_TRUE(sample.image.save(QString::fromStdString(picture), "PNG"));
    }

    std::unique_ptr<StudioProcess> Start(const std::vector<std::string>& arguments,
                                         std::vector<std::string> environment = {}) {
        environment.push_back("DISPLAY=" + display);
        environment.push_back("QT_QPA_PLATFORM=xcb");
        // Qt's own caches are still held at exit.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        return std::make_unique<StudioProcess>(KELVANE_GLYPHS, arguments, environment);
    }

    // The next thing the studio reports; a failure, with all it wrote, when
    // nothing comes.
    static std::string Report(StudioProcess& studio) {
        std::optional<std::string> line = studio.NextReport(20000);
        if (!line) ADD_FAILURE() << "the studio reported nothing; it wrote:\n" << studio.Log();
        return line.value_or("");
    }

    // Where the picture shows on the screen once the studio is up.
    QPoint WaitForPicture() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        QPoint origin(-1, -1);
        while (origin.x() < 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            origin = desk.Find(sample.image);
        }
        return origin;
    }

    // Drags the rectangle over the gold text, types the text and adds the sample.
    void TeachSample(QPoint origin) {
        desk.Drag(origin + sample.textArea.topLeft(), origin + sample.textArea.bottomRight());
        desk.Chord({"Alt_L", "t"});
        desk.Type(sample.text);
        desk.Chord({"Alt_L", "a"});
    }

    ToolResult ReadBack(const std::string& dictionary,
                        const std::vector<std::string>& environment = {}) {
        return RunOcr({"recognize", "--dict", dictionary, "--colour", "#121", "--similarity",
                       "0.95", "--rect", RectArgument(sample.textArea), picture},
                      environment);
    }

    void Screenshot(StudioProcess& studio, const std::string& file) {
        const unsigned long window = desk.WindowOf(studio.pid());
        ASSERT_NE(window, 0u);
        const std::string command = "xwd -silent -display " + display + " -id " +
                                    std::to_string(window) +
                                    " | xwdtopnm 2>/dev/null | pnmtopng > '" + file + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
};

TEST_F(GlyphStudioOnX, LearnsTheDraggedTextIntoADictionaryThatKelvaneOcrReads) {
    const std::string dictionary = folder.Path("pzzk.txt");
    auto studio = Start({"--dict", dictionary, picture});
    EXPECT_THAT(Report(*studio), HasSubstr("new dictionary " + dictionary));
    const QPoint origin = WaitForPicture();
    ASSERT_GE(origin.x(), 0) << "the picture never showed at 1:1; the studio wrote:\n"
                             << studio->Log();

    TeachSample(origin);
    EXPECT_EQ(Report(*studio), "learned 4 glyphs (4 new, 0 known) for 星河游侠");
    // The rectangle, the cut and the read as they show now.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Screenshot(*studio, KELVANE_STUDIO_SCREENSHOT);

    desk.Chord({"Control_L", "s"});
    EXPECT_EQ(Report(*studio), "saved " + dictionary + " (4 entries, plain)");
    EXPECT_THAT(EntryTexts(ReadBytes(dictionary)), UnorderedElementsAre("星", "河", "游", "侠"));

    const ToolResult read = ReadBack(dictionary);
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "星河游侠\n");
}

TEST_F(GlyphStudioOnX, WrongPasswordLeavesTheEncipheredDictionaryAsItWas) {
    const std::string right = "Kq7-yellow-lantern";
    const std::string wrong = "Kq7-blue-lantern";
    // Two entries of the hand-written dictionary (its first two lines).
    const std::string handWritten = ReadBytes(KELVANE_SOURCE_DIR "/tests/data/hand_glyphs.txt");
    const std::string held =
        handWritten.substr(0, handWritten.find("\r\n", handWritten.find("\r\n") + 2) + 2);
    const std::string dictionary = folder.Path("pzzk.txt");
    WriteBytes(dictionary, engine::EncipherDictionary(held, right));
    const std::string before = ReadBytes(dictionary);

    auto studio = Start({"--dict", dictionary, picture}, {"KELVANE_DICTIONARY_PASSWORD=" + wrong});
    const std::string refusal = Report(*studio);
    EXPECT_THAT(refusal, HasSubstr(dictionary));
    EXPECT_THAT(refusal, Not(StartsWith("opened")));
    const QPoint origin = WaitForPicture();
    ASSERT_GE(origin.x(), 0) << studio->Log();

    // Glyphs can still be learned; saving over the file that did not open
    // does nothing. The second add is the mark that Save has been handled.
    TeachSample(origin);
    EXPECT_EQ(Report(*studio), "learned 4 glyphs (4 new, 0 known) for 星河游侠");
    desk.Chord({"Control_L", "s"});
    desk.Chord({"Alt_L", "a"});
    EXPECT_EQ(Report(*studio), "learned 4 glyphs (0 new, 4 known) for 星河游侠");
    EXPECT_EQ(ReadBytes(dictionary), before);

    // The right password, typed into the password field, opens it with the
    // glyphs learned meanwhile; now Save writes it, enciphered as before.
    desk.Chord({"Alt_L", "p"});
    desk.Chord({"Control_L", "a"});
    desk.Type(right);
    desk.Chord({"Return"});
    EXPECT_EQ(Report(*studio), "opened " + dictionary + " (6 entries, enciphered)");
    desk.Chord({"Control_L", "s"});
    EXPECT_EQ(Report(*studio), "saved " + dictionary + " (6 entries, enciphered)");

    const std::string saved = ReadBytes(dictionary);
    EXPECT_TRUE(saved.starts_with(engine::kCipherMarker));
    // What was there is kept, after the line a learned dictionary starts with.
    EXPECT_THAT(engine::DecipherDictionary(saved, right),
                StartsWith(std::string(engine::kSubPixelMark) + "\r\n" + held));
    const ToolResult read = ReadBack(dictionary, {"KELVANE_DICTIONARY_PASSWORD=" + right});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "星河游侠\n");
    EXPECT_THAT(studio->Log(), Not(HasSubstr(wrong)));
    EXPECT_THAT(studio->Log(), Not(HasSubstr(right)));
}

}  // namespace
}  // namespace kelvane::testing
