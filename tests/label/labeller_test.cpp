// A run of pictures names the lines the recogniser could not with the
// glyphs of the lines it named, on shops Qt's painter drew. A stand-in
// recogniser reads the first shop right and the second not at all, so what
// the second gets comes from the first one's glyphs alone; a name missing
// from the roster, one whose glyphs are all known but which is no roster
// name, and a line some read names otherwise stay refused.
#include <gtest/gtest.h>

#include <map>

#include "label/labelling.h"
#include "label/painted_shop.h"
#include "text/gbk.h"

namespace kelvane::label {
namespace {

using testing::PaintedShop;
using testing::PaintShop;

Roster MakeRoster() {
    Roster roster;
    auto add = [&](const char* utf8, NameKind kind) {
        RosterName name{utf8, {}, kind};
        EXPECT_TRUE(text::Utf8ToGbk(utf8, name.gbk));
        roster.names.push_back(std::move(name));
    };
    for (const char* hero : {"雪狼", "白狐", "墨鸦", "赤焰", "青岚", "白泽"})
        add(hero, NameKind::kChampion);
    add("暴风之剑", NameKind::kItem);
    for (const std::string& level : LevelTexts()) add(level.c_str(), NameKind::kLevel);
    return roster;
}

struct Outcome {
    const RosterName* name = nullptr;
    bool byGlyphs = false;
    std::string refusal;
};

// What each drawn text of `shop` got, by text.
std::map<std::string, Outcome> Outcomes(const PaintedShop& shop,
                                        const std::vector<Proposal>& proposals) {
    std::map<std::string, Outcome> outcomes;
    for (const Proposal& proposal : proposals) {
        const testing::ShopText* text = shop.TextAt(proposal.box);
        EXPECT_NE(text, nullptr) << "a line where nothing was drawn at x " << proposal.box.x1;
        if (text) outcomes[text->utf8] = {proposal.name, proposal.byGlyphs, proposal.refusal};
    }
    return outcomes;
}

TEST(Labelling, NamesRefusedLinesWithTheGlyphsOfNamedOnesAndNothingElse) {
    const Roster roster = MakeRoster();
    const std::vector<PaintedShop> shops = {
        PaintShop({"雪狼", "白狐", "墨鸦", "赤焰", "青岚"}, 6, "暴风之剑", 1),
        // 白熊 is no roster name and 熊 was never named; 狼狐 is no roster
        // name either, though its glyphs are all known; the third card is
        // sold.
        PaintShop({"白狐", "白熊", "", "狼狐", "雪狼"}, 6, "暴风之剑", 2),
        PaintShop({"墨鸦", "赤焰", "", "", ""}, 0, "", 3),
    };
    // The second and third shops read nothing, but on the third the reads
    // of 墨鸦 name 赤焰 and 墨鸦.
    std::size_t reading = 0;
    auto read = [&](const engine::CaptureBuffer&, const glyphs::Area& line,
                    std::string_view) -> std::vector<LineRead> {
        const testing::ShopText* text = shops[reading].TextAt(line);
        if (text == nullptr) return {};
        if (reading == 0) return {LineRead(text->utf8)};
        if (reading == 2 && text->utf8 == "墨鸦") return {LineRead("赤焰"), LineRead("墨鸭")};
        return {LineRead("-")};
    };
    Labeller labeller(read, AllPlaces(), roster);
    for (reading = 0; reading < shops.size(); ++reading)
        labeller.Add(shops[reading].picture.Capture());
    const auto labelled = labeller.Finish();
    ASSERT_EQ(labelled.size(), shops.size());

    for (const auto& [text, outcome] : Outcomes(shops[0], labelled[0])) {
        ASSERT_NE(outcome.name, nullptr) << text;
        EXPECT_EQ(outcome.name->utf8, text);
        EXPECT_FALSE(outcome.byGlyphs) << text;
    }
    const auto second = Outcomes(shops[1], labelled[1]);
    EXPECT_EQ(second.size(), 6u);  // four names, the level, the item; no box on the sold card
    for (const char* text : {"白狐", "雪狼", "6级", "暴风之剑"}) {
        ASSERT_TRUE(second.count(text)) << text;
        const Outcome& outcome = second.at(text);
        EXPECT_TRUE(outcome.name && outcome.name->utf8 == text && outcome.byGlyphs)
            << text << ": " << outcome.refusal;
    }
    for (const char* text : {"白熊", "狼狐"}) {
        ASSERT_TRUE(second.count(text)) << text;
        EXPECT_EQ(second.at(text).name, nullptr) << text << " named " << second.at(text).name->utf8;
    }
    EXPECT_NE(second.at("白熊").refusal.find("leave a glyph unknown"), std::string::npos)
        << second.at("白熊").refusal;

    const auto third = Outcomes(shops[2], labelled[2]);
    ASSERT_TRUE(third.count("墨鸦") && third.count("赤焰"));
    EXPECT_EQ(third.at("墨鸦").name, nullptr) << "a read names 赤焰 there";
    ASSERT_NE(third.at("赤焰").name, nullptr) << third.at("赤焰").refusal;
    EXPECT_TRUE(third.at("赤焰").byGlyphs);
}

TEST(Labelling, APictureAloneNamesOnlyWhatItsOwnNamedLinesShow) {
    const Roster roster = MakeRoster();
    // 雪狼 twice, at other quarter-pixel phases: the first read right, the
    // second not at all.
    const PaintedShop shop = PaintShop({"雪狼", "白狐", "雪狼", "", ""}, 0, "", 4, true);
    int lines = 0;
    auto read = [&](const engine::CaptureBuffer&, const glyphs::Area& line,
                    std::string_view) -> std::vector<LineRead> {
        const testing::ShopText* text = shop.TextAt(line);
        return {LineRead(text && lines++ == 0 ? text->utf8 : "-")};
    };
    Labeller labeller(read, AllPlaces(), roster);
    labeller.Add(shop.picture.Capture());
    const std::vector<Proposal> proposals = labeller.Finish().front();
    ASSERT_EQ(proposals.size(), 3u);
    ASSERT_NE(proposals[0].name, nullptr);
    EXPECT_FALSE(proposals[0].byGlyphs);
    EXPECT_EQ(proposals[1].name, nullptr) << "白狐's glyphs were never named";
    ASSERT_NE(proposals[2].name, nullptr) << proposals[2].refusal;
    EXPECT_EQ(proposals[2].name->utf8, "雪狼");
    EXPECT_TRUE(proposals[2].byGlyphs);
}

}  // namespace
}  // namespace kelvane::label
