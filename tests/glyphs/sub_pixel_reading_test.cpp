// Text that a renderer places between pixels: Qt's painter, hinted only
// vertically, draws each glyph at its fractional position, so one character
// takes a shape per quarter-pixel phase. A dictionary learned from a few strips of such text
// carries the sub-pixel mark and reads other strips exactly, and reads no
// wrong character, not even with cells of another font merged in.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>
#include <set>

#include "engine/colour.h"
#include "engine/dictionary.h"
#include "engine/recognition.h"
#include "glyphs/learning.h"
#include "glyphs/painted_text.h"
#include "text/gbk.h"

namespace kelvane::glyphs {
namespace {

using testing::PaintedPicture;
using text::Gbk;
using text::Utf8;

const std::vector<std::string> kNames = {"赤焰", "青岚", "白狐", "墨鸦", "石卫", "柳笛",
                                         "铁牛", "山猫", "银针", "雪狼", "赤狐", "青牛",
                                         "白狼", "石猫", "铁针", "雪鸦"};
constexpr int kCards = 5;
constexpr int kCardWidth = 150;
constexpr int kStripWidth = 10 + kCards * (kCardWidth + 10);

// The tight box of the foreground of `mask` (w x h) as rows of '#' and '.'.
std::string TightShape(const std::vector<std::uint8_t>& mask, int w, int h) {
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (mask[static_cast<std::size_t>(y) * w + x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    std::string shape;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x)
            shape += mask[static_cast<std::size_t>(y) * w + x] ? '#' : '.';
        shape += '\n';
    }
    return shape;
}

TEST(SubPixelText, EachCharacterTakesSeveralShapes) {
    // The features' colour descriptions, each with text it reads.
    struct Case {
        const char* colour;
        unsigned rgb;
        int pixelSize;
    };
    const Case cases[] = {{"#121", 0xF0C060, 16}, {"#189", 0xF8F4E8, 18}, {"#123", 0xE8E0D0, 18}};
    for (const Case& c : cases) {
        for (const char* character : {"潮", "狐", "级"}) {
            std::set<std::string> shapes;
            for (int quarter = 0; quarter < 4; ++quarter) {
                PaintedPicture picture(40, 30);
                picture.Plate(0, 0, 39, 29, 60, 45);
                picture.Text({character, 8, 4, c.rgb, true, quarter / 4.0, true}, c.pixelSize);
                engine::CaptureBuffer captured = picture.Capture();
                shapes.insert(TightShape(engine::Binarize(captured, c.colour, 0), 40, 30));
            }
            EXPECT_GE(shapes.size(), 3u) << character << " at " << c.colour;
        }
    }
}

struct Card {
    std::string name;
    Area area;
};

constexpr int kPixelSize = 18;

// Five cards, each with its plate, offset and quarter-pixel phase; the
// names in turn from `*next` when given, at random otherwise.
std::vector<Card> PaintStrip(PaintedPicture& picture, std::mt19937& random, std::size_t* next) {
    std::uniform_int_distribution<int> grey(40, 80);
    std::uniform_int_distribution<int> dx(4, 30);
    std::uniform_int_distribution<int> dy(6, 14);
    std::uniform_int_distribution<int> quarter(0, 3);
    std::uniform_int_distribution<std::size_t> pick(0, kNames.size() - 1);
    std::vector<Card> cards;
    for (int i = 0; i < kCards; ++i) {
        const int left = 10 + i * (kCardWidth + 10);
        const int top = grey(random);
        picture.Plate(left, 2, left + kCardWidth - 1, 45, top, top - 15);
        const std::string name = next ? kNames[(*next)++ % kNames.size()] : kNames[pick(random)];
        picture.Text(
            {name, left + dx(random), dy(random), 0xF0C060, true, quarter(random) / 4.0, true},
            kPixelSize);
        cards.push_back({name, {left, 2, left + kCardWidth - 1, 45}});
    }
    return cards;
}

struct Strip {
    engine::CaptureBuffer picture;
    std::string expected;  // GBK
};

std::vector<Strip> PaintStrips(int count, std::mt19937& random, GlyphBook* learnInto) {
    std::vector<Strip> strips;
    std::size_t next = 0;
    for (int shop = 0; shop < count; ++shop) {
        PaintedPicture picture(kStripWidth, 48);
        const std::vector<Card> cards = PaintStrip(picture, random, learnInto ? &next : nullptr);
        Strip strip{picture.Capture(), {}};
        for (const Card& card : cards) {
            strip.expected += Gbk(card.name);
            if (learnInto == nullptr) continue;
            const SampleCut cut = CutSample(strip.picture, card.area, "#121", 0, Gbk(card.name));
            EXPECT_TRUE(cut.Ok()) << card.name << ": " << cut.error;
            learnInto->Add(cut.glyphs);
        }
        strips.push_back(std::move(strip));
    }
    return strips;
}

// Characters of `read` (GBK) that a longest common subsequence with
// `expected` leaves out: characters read in the wrong place or wrongly.
int WrongCharacters(const std::string& read, const std::string& expected) {
    const std::vector<std::string> a = SplitCharacters(read);
    const std::vector<std::string> b = SplitCharacters(expected);
    std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    return static_cast<int>(a.size()) - common[0][0];
}

struct Reads {
    int exact = 0;
    int wrong = 0;
    std::string misses;  // reads that fell short, UTF-8
};

Reads ReadStrips(const std::string& dictionary, std::vector<Strip>& strips) {
    engine::DictionarySlot slot;
    engine::LoadDictionaryText(slot, dictionary);
    Reads reads;
    for (Strip& strip : strips) {
        engine::CaptureBuffer copy;
        copy.Hold(strip.picture.pixels, strip.picture.width, strip.picture.height);
        const std::string read =
            engine::RecognizePicture(slot, copy, "#121", 0.95f, {}, 0, nullptr);
        reads.exact += read == strip.expected;
        const int wrong = WrongCharacters(read, strip.expected);
        reads.wrong += wrong;
        if (wrong != 0) ADD_FAILURE() << "read " << Utf8(read) << " for " << Utf8(strip.expected);
        if (read != strip.expected && wrong == 0) {
            reads.misses += "read " + Utf8(read) + " for " + Utf8(strip.expected) + "\n";
        }
    }
    return reads;
}

// The dictionary text without its mark: what a plain reader of the same
// cells makes of the strips.
std::string WithoutMark(std::string text) {
    const std::string mark = std::string(engine::kSubPixelMark) + "\r\n";
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.erase(at, mark.size());
    return text;
}

class SubPixelLearning : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::mt19937 random(19);
        learned_ = new GlyphBook;
        PaintStrips(8, random, learned_);
        strips_ = new std::vector<Strip>(PaintStrips(20, random, nullptr));
    }
    static void TearDownTestSuite() {
        delete learned_;
        delete strips_;
    }
    static GlyphBook* learned_;
    static std::vector<Strip>* strips_;
};
GlyphBook* SubPixelLearning::learned_ = nullptr;
std::vector<Strip>* SubPixelLearning::strips_ = nullptr;

TEST_F(SubPixelLearning, EightStripsReadTwentyOthersExactly) {
    const std::string text = learned_->Text();
    ASSERT_TRUE(text.starts_with(engine::kSubPixelMark));
    const Reads reads = ReadStrips(text, *strips_);
    EXPECT_EQ(reads.exact, 20) << reads.misses;
    EXPECT_EQ(reads.wrong, 0);
}

TEST_F(SubPixelLearning, TheSameCellsWithoutTheMarkMissMost) {
    // What makes the difference is the comparison the mark asks for.
    engine::DictionarySlot slot;
    engine::LoadDictionaryText(slot, WithoutMark(learned_->Text()));
    int exact = 0;
    for (Strip& strip : *strips_) {
        engine::CaptureBuffer copy;
        copy.Hold(strip.picture.pixels, strip.picture.width, strip.picture.height);
        exact +=
            engine::RecognizePicture(slot, copy, "#121", 0.95f, {}, 0, nullptr) == strip.expected;
    }
    EXPECT_LT(exact, 10);
}

// Monochrome cells of another font at sizes around the learned ones, as a
// font-made dictionary would hold them.
std::string FontCells(const std::string& utf8Characters) {
    testing::EnsureGuiApplication();
    std::string lines;
    const QString characters = QString::fromUtf8(utf8Characters.c_str());
    for (int size = 14; size <= 18; ++size) {
        QFont font("WenQuanYi Micro Hei");
        font.setPixelSize(size);
        font.setStyleStrategy(QFont::NoAntialias);
        for (const QChar c : characters) {
            QImage image(40, 40, QImage::Format_Grayscale8);
            image.fill(0);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QPointF(8, 30), QString(c));
            painter.end();
            std::vector<std::uint8_t> mask(40 * 40);
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 40; ++x) mask[y * 40 + x] = qGray(image.pixel(x, y)) > 127;
            }
            const std::string shape = TightShape(mask, 40, 40);
            const int width = static_cast<int>(shape.find('\n'));
            const int height = static_cast<int>(std::count(shape.begin(), shape.end(), '\n'));
            std::vector<std::uint8_t> bitmap;
            for (const char cell : shape) {
                if (cell != '\n') bitmap.push_back(cell == '#');
            }
            const std::string line =
                EntryLine(Gbk(QString(c).toStdString()), bitmap, width, height, 0, 0);
            if (!line.empty()) lines += line + "\r\n";
        }
    }
    return lines;
}

TEST_F(SubPixelLearning, CellsOfAnotherFontMergedInReadNoWrongCharacter) {
    // Characters that look like the learned ones, and the learned ones in
    // another font.
    const std::string distractors =
        FontCells("人入大太犬亦赫岗自百瓜黑默鸭右正聊苗午钉很雷狠出铜丘针狼雪鸦猫") +
        FontCells("赤焰青岚白狐墨鸦石卫柳笛铁牛山猫银针雪狼");
    const Reads reads = ReadStrips(learned_->Text() + distractors, *strips_);
    EXPECT_EQ(reads.wrong, 0);
}

}  // namespace
}  // namespace kelvane::glyphs
