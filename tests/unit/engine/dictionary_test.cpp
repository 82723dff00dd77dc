#include "engine/dictionary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "unit/engine/test_support.h"

namespace kelvane::engine {
namespace {

using testing::Lines;
using testing::LongLine;

std::vector<std::string> Texts(const GlyphList& entries) {
    std::vector<std::string> texts;
    for (const GlyphEntry& e : entries) texts.push_back(e.text);
    return texts;
}

TEST(DictionaryTest, ShortFormBar) {
    const GlyphList entries = ParseDictionary("FFE$|$0.0.11$11");
    ASSERT_EQ(entries.size(), 1u);
    const GlyphEntry& e = entries[0];
    EXPECT_EQ(e.outerWidth, 1);
    EXPECT_EQ(e.outerHeight, 11);
    EXPECT_EQ(e.bitmapWidth, 1);
    EXPECT_EQ(e.bitmapHeight, 11);
    EXPECT_EQ(e.pixelCount, 11);
    EXPECT_EQ(e.text, "|");
    EXPECT_EQ(e.bitmap, std::vector<std::uint8_t>(11, 1));
    EXPECT_EQ(e.sortKey, 1 << 24 | 11 << 16 | 11);
}

TEST(DictionaryTest, ShortFormColumnsBecomeRows) {
    // Two columns of eleven pixels: the first has only its top pixel set,
    // the second only its bottom one; ten pixels left over are dropped.
    const GlyphList entries = ParseDictionary("80000400$T$1.2.2$11");
    ASSERT_EQ(entries.size(), 1u);
    const GlyphEntry& e = entries[0];
    EXPECT_EQ(e.bitmapWidth, 2);
    EXPECT_EQ(e.bitmapHeight, 11);
    EXPECT_EQ(e.outerWidth, 5);
    EXPECT_EQ(e.leftPad, 1);
    EXPECT_EQ(e.rightPad, 2);
    std::vector<std::uint8_t> expected(22, 0);
    expected[0] = 1;           // row 0, column 0
    expected[10 * 2 + 1] = 1;  // row 10, column 1
    EXPECT_EQ(e.bitmap, expected);
    // A height of 5 keeps the top five rows of each column.
    const GlyphList low = ParseDictionary("80000400$T$1.2.2$5");
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0].bitmap, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DictionaryTest, PixelFieldSpellings) {
    const GlyphList lower = ParseDictionary("ffe$a$0.0.11$11");
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].bitmap, std::vector<std::uint8_t>(11, 1));
    // "0x" loses its x and keeps the zero: four unset pixels in front.
    const GlyphList prefixed = ParseDictionary("0xFFE$a$0.0.7$11");
    ASSERT_EQ(prefixed.size(), 1u);
    EXPECT_EQ(prefixed[0].bitmap, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
    // Only the low four bits count: 'O' is 79 - 55 = 24, so 8 = 1000.
    const GlyphList odd = ParseDictionary("OOO$a$0.0.3$1.1.1.1");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].bitmap, (std::vector<std::uint8_t>{1}));
}

TEST(DictionaryTest, ShortFormTallerThanElevenKeepsItsOuterHeight) {
    const GlyphList entries = ParseDictionary("FFE$a$0.0.11$14");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].bitmapHeight, 11);
    EXPECT_EQ(entries[0].outerHeight, 14);
}

TEST(DictionaryTest, LongForm) {
    const GlyphList entries = ParseDictionary(LongLine({"#.#", ".#."}, "v", 1, 6, 4) + "$extra");
    ASSERT_EQ(entries.size(), 1u);
    const GlyphEntry& e = entries[0];
    EXPECT_EQ(e.outerWidth, 6);
    EXPECT_EQ(e.outerHeight, 4);
    EXPECT_EQ(e.bitmapWidth, 3);
    EXPECT_EQ(e.bitmapHeight, 2);
    EXPECT_EQ(e.leftPad, 1);
    EXPECT_EQ(e.pixelCount, 3);
    EXPECT_EQ(e.bitmap, (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0}));
}

TEST(DictionaryTest, LimitsOfCountAndWidth) {
    EXPECT_EQ(ParseDictionary("FFE$a$0.0.32767$11").size(), 1u);
    EXPECT_TRUE(ParseDictionary("FFE$a$0.0.32768$11").empty());
    EXPECT_EQ(ParseDictionary("8$a$0.0.1$255.1.1.1").size(), 1u);
    EXPECT_TRUE(ParseDictionary("8$a$0.0.1$256.1.1.1").empty());
    // The short form widens by its pads.
    EXPECT_EQ(ParseDictionary("FFE$a$0.254.11$11").size(), 1u);
    EXPECT_TRUE(ParseDictionary("FFE$a$0.255.11$11").empty());
}

TEST(DictionaryTest, UnsafeSizesAreSkipped) {
    const std::vector<std::pair<std::string, const char*>> lines = {
        {"FFE$a$0.0.11$0", "short form of height 0"},
        {"FFE$a$0.0.11$-3", "short form of negative height"},
        {"F$a$0.0.4$2.3.2.3", "long form with fewer than w x h pixels"},
        {"F$a$0.0.4$2.2.-2.2", "negative bitmap width"},
        {"F$a$0.0.4$-2.2.2.2", "negative outer width"},
        {"F$a$0.0.4$0.2.0.0", "outer width 0"},
        {"F$a$0.0.4$2.0.0.0", "outer height 0"},
        {"FF$a$1.0.4$2.4.2.2", "bitmap wider than its window"},
        {"FF$a$0.0.4$2.1.2.2", "bitmap taller than its window"},
        {"FF$a$-1.0.4$2.2.2.2", "negative left pad"},
        {"FFE$a$0.-1.11$11", "short form narrowed below its bitmap"},
        {"FF$a$0.0.-1$2.2.2.2", "negative set-pixel count"},
        {"8$a$0.0.1$128.256.1.1", "window of 32768 pixels"},
        {"FFE$a$0.0$11", "field 3 with two pieces"},
        {"FFE$a$0.0.11", "three fields"},
    };
    for (const auto& [line, why] : lines) EXPECT_TRUE(ParseDictionary(line).empty()) << why;
    EXPECT_EQ(ParseDictionary("8$a$0.0.1$255.128.1.1").size(), 1u);  // 32640 pixels
    EXPECT_EQ(ParseDictionary("FF$a$0.-9.4$2.2.2.2").size(),
              1u);  // long form ignores the right pad
    // A short form with fewer than 11 pixels has an empty bitmap but a window.
    const GlyphList empty = ParseDictionary("F$a$1.1.0$5");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].bitmapWidth, 0);
    EXPECT_EQ(empty[0].outerWidth, 2);
}

TEST(DictionaryTest, BadLinesAreSkippedAlone) {
    const std::string text =
        Lines({"FFE$good1$0.0.11$11", "garbage", "", "$$$", "FFE$good2$0.0.11$11",
               "FFE$bad$0.0.99999$11", "FFE$good3$0.0.11$11"});
    EXPECT_EQ(Texts(ParseDictionary(text)), (std::vector<std::string>{"good1", "good2", "good3"}));
}

TEST(DictionaryTest, LineFeedsAloneMakeOneLine) {
    // The fourth field reads "11\nFFE" as 11; the rest of the text is
    // fields after the fourth.
    const GlyphList entries = ParseDictionary("FFE$a$0.0.11$11\nFFE$b$0.0.11$11\n");
    EXPECT_EQ(Texts(entries), (std::vector<std::string>{"a"}));
}

TEST(DictionaryTest, SortOrder) {
    const std::string text = Lines({
        "8$w128$0.0.1$128.1.1.1",
        "FFE$first$0.0.11$11",
        "FFE$twelve$0.0.12$11",
        "FFE$second$0.0.11$11",
        "8$w127$0.0.1$127.1.1.1",
        "FFE$tall$0.0.11$12",
    });
    // 127 wide first; the 128-wide key is negative and goes last.
    EXPECT_EQ(Texts(ParseDictionary(text)),
              (std::vector<std::string>{"w127", "tall", "twelve", "first", "second", "w128"}));
}

TEST(DictionaryTest, AtMostOneSlotOfEntries) {
    std::string text;
    for (int i = 0; i < kMaxEntries + 5; ++i) text += "FFE$" + std::to_string(i) + "$0.0.11$11\r\n";
    const GlyphList entries = ParseDictionary(text);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kMaxEntries));
    EXPECT_EQ(entries.back().text, std::to_string(kMaxEntries - 1));
}

TEST(DictionaryTest, Crc) {
    EXPECT_EQ(DictionaryCrc("123456789"), 0xCBF43926u);
    EXPECT_EQ(DictionaryCrc(""), 0u);
}

std::string Word(std::uint32_t value) {
    std::string bytes;
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(value >> (8 * b) & 0xFF));
    return bytes;
}

std::uint32_t KeyWord(std::string_view four) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(four[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[3])) << 24;
}

TEST(DictionaryTest, KeySequenceRepeatsTheFirstWordTwice) {
    // Key of three words: K0 K1 K2, then K0 K0 K1 K2, K0 K0 K1 K2, ...
    const std::string key = "abcdEFGH1234";
    const std::uint32_t k[3] = {KeyWord("abcd"), KeyWord("EFGH"), KeyWord("1234")};
    const int order[] = {0, 1, 2, 0, 0, 1, 2, 0, 0, 1};
    const std::string plain = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 9 words
    std::string data(kCipherMarker);
    data += Word(static_cast<std::uint32_t>(plain.size()) ^ k[order[0]]);
    for (std::size_t i = 0; i < plain.size() / 4; ++i) {
        data += Word(KeyWord(std::string_view(plain).substr(i * 4, 4)) ^ k[order[i + 1]]);
    }
    data += "!!";  // not a whole word: left as it is
    EXPECT_EQ(DecipherDictionary(data, key), plain);
}

TEST(DictionaryTest, ShortKeyIsFilledAndUsedForEveryWord) {
    const std::string key = "k";
    const std::uint32_t k0 = KeyWord(std::string("k") + kKeyFillByte + kKeyFillByte + kKeyFillByte);
    std::string data(kCipherMarker);
    data += Word(8 ^ k0) + Word(KeyWord("ABCD") ^ k0) + Word(KeyWord("EFGH") ^ k0);
    data += "xyz";
    EXPECT_EQ(DecipherDictionary(data, key), "ABCDEFGH");
}

TEST(DictionaryTest, LastWordCutByTheEndOfData) {
    // 12 bytes: the word at offset 9 has three bytes in the data.
    const std::string key = "KEY1KEY2";
    const std::uint32_t k1 = KeyWord("KEY2");
    std::string data(kCipherMarker);
    data += Word(3 ^ KeyWord("KEY1"));
    const std::string tail = Word(KeyWord("abc?") ^ k1).substr(0, 3);
    data += tail;
    ASSERT_EQ(data.size(), 12u);
    EXPECT_EQ(DecipherDictionary(data, key), "abc");
}

TEST(DictionaryTest, DecipherPassesPlainDataThrough) {
    const std::string text = "FFE$a$0.0.11$11";
    EXPECT_EQ(DecipherDictionary(text, "secret"), text);
    const std::string enciphered = EncipherDictionary(text, "secret");
    EXPECT_TRUE(enciphered.starts_with(kCipherMarker));
    EXPECT_EQ(DecipherDictionary(enciphered, ""), enciphered);
    EXPECT_NE(DecipherDictionary(enciphered, "wrong!"), text);
}

TEST(DictionaryTest, DecipherOfTruncatedOrOddLengths) {
    const std::string key = "abcd";
    for (std::size_t size = 5; size <= 9; ++size) {
        std::string data(kCipherMarker);
        data.resize(size, '\x7F');
        EXPECT_EQ(DecipherDictionary(data, key), "") << size;
    }
    // A length word of 0 or below gives nothing; one past the end gives
    // what there is.
    std::string negative(kCipherMarker);
    negative += Word(0xFFFFFFFFu ^ KeyWord(key)) + "abcd";
    EXPECT_EQ(DecipherDictionary(negative, key), "");
    std::string longer(kCipherMarker);
    longer += Word(1000 ^ KeyWord(key)) + Word(KeyWord("wxyz") ^ KeyWord(key)) + "q";
    EXPECT_EQ(DecipherDictionary(longer, key), "wxyzq");
}

TEST(DictionaryTest, EncipherRoundTrips) {
    for (const std::string key : {"abcdefgh1234", "k", "abcde", "abcd", "\xFF\x01"}) {
        for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 17u, 300u}) {
            std::string text;
            for (std::size_t i = 0; i < length; ++i)
                text.push_back(static_cast<char>('A' + i % 26));
            const std::string data = EncipherDictionary(text, key);
            EXPECT_EQ(DecipherDictionary(data, key), text) << key << " " << length;
            if (length >= 4) {
                EXPECT_EQ(data.find(text.substr(0, 4)), std::string::npos);
            }
        }
    }
    EXPECT_EQ(EncipherDictionary("plain", ""), "plain");
}

TEST(DictionarySlotTest, LoadReplacesAndSkipsAnUnchangedText) {
    DictionarySlot slot;
    EXPECT_EQ(LoadDictionaryText(slot, "FFE$a$0.0.11$11"), 1);
    const std::shared_ptr<const GlyphList> first = slot.entries;
    EXPECT_EQ(first->size(), 1u);
    EXPECT_EQ(slot.loadedCrc, DictionaryCrc("FFE$a$0.0.11$11"));
    EXPECT_EQ(LoadDictionaryText(slot, "FFE$a$0.0.11$11"), 1);
    EXPECT_EQ(slot.entries, first);  // not parsed again
    EXPECT_EQ(LoadDictionaryText(slot, Lines({"FFE$a$0.0.11$11", "FFE$b$0.0.11$11"})), 1);
    EXPECT_EQ(slot.entries->size(), 2u);
    EXPECT_TRUE(slot.slotFree.Wait(0));
    ClearDictionary(slot);
    EXPECT_TRUE(slot.entries->empty());
    EXPECT_EQ(slot.loadedCrc, 0u);
    EXPECT_TRUE(slot.slotFree.Wait(0));
}

TEST(DictionarySlotTest, EnterAndLeaveCountReaders) {
    DictionarySlot slot;
    LoadDictionaryText(slot, "FFE$a$0.0.11$11");
    const auto entries = EnterSlot(slot);
    EXPECT_EQ(slot.readers.load(), 1);
    EXPECT_EQ(entries->size(), 1u);
    LeaveSlot(slot);
    EXPECT_EQ(slot.readers.load(), 0);
}

TEST(DictionarySlotTest, LoadWaitsForAReaderThatLeaves) {
    DictionarySlot slot;
    LoadDictionaryText(slot, "FFE$old$0.0.11$11");
    std::shared_ptr<const GlyphList> held = EnterSlot(slot);
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held.reset();
        LeaveSlot(slot);
    });
    const auto start = std::chrono::steady_clock::now();
    LoadDictionaryText(slot, "FFE$new$0.0.11$11");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    reader.join();
    EXPECT_EQ(slot.entries->front().text, "new");
}

TEST(DictionarySlotTest, ReaderThatComesDuringALoadWaitsForItAndReadsTheNewEntries) {
    DictionarySlot slot;
    LoadDictionaryText(slot, "FFE$old$0.0.11$11");
    // A first reader holds the slot, so the load stays in its wait for readers.
    std::shared_ptr<const GlyphList> first = EnterSlot(slot);
    std::thread loader([&] { LoadDictionaryText(slot, "FFE$new$0.0.11$11"); });
    while (slot.slotFree.Wait(0)) std::this_thread::yield();  // the load has begun

    std::atomic<bool> entered{false};
    std::string read;
    std::thread second([&] {
        const std::shared_ptr<const GlyphList> entries = EnterSlot(slot);
        entered = true;
        read = entries->front().text;
        LeaveSlot(slot);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(entered);  // still waiting for the load
    first.reset();
    LeaveSlot(slot);
    loader.join();
    second.join();
    EXPECT_EQ(read, "new");
    EXPECT_EQ(slot.readers.load(), 0);
}

TEST(DictionarySlotTest, ReaderKeepsItsEntriesWhenALoadGivesUpWaiting) {
    DictionarySlot slot;
    LoadDictionaryText(slot, "FFE$old$0.0.11$11");
    std::atomic<bool> entered{false};
    std::atomic<bool> loaded{false};
    std::string lastRead;
    std::thread reader([&] {
        const std::shared_ptr<const GlyphList> entries = EnterSlot(slot);
        entered = true;
        // Keeps reading the old entries until well after the load has
        // replaced them.
        while (!loaded) {
            lastRead = entries->front().text;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        lastRead = entries->front().text;
        LeaveSlot(slot);
    });
    while (!entered) std::this_thread::yield();
    LoadDictionaryText(slot, "FFE$new$0.0.11$11");  // waits 5000 ms for the reader, then goes on
    EXPECT_EQ(slot.entries->front().text, "new");
    loaded = true;
    reader.join();
    EXPECT_EQ(lastRead, "old");
    // Readers were reset to 0 by the load; a later load does not wait.
    const auto start = std::chrono::steady_clock::now();
    LoadDictionaryText(slot, "FFE$newer$0.0.11$11");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST(DictionarySlotTest, ManualResetEvent) {
    ManualResetEvent event(false);
    EXPECT_FALSE(event.Wait(10));
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(5000));
    setter.join();
    EXPECT_TRUE(event.Wait(0));  // stays signalled
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

}  // namespace
}  // namespace kelvane::engine
