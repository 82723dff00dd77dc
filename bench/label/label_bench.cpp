// Labelling whole shops with the sample run directory's names (50
// champions, 54 items, the levels): shops the practice shop draws (its
// FreeType renderer, text between pixels) and shops Qt's painter draws in
// another font, with sold cards and names missing from the roster among
// them, some one character from a roster name. Each renderer's shops are
// labelled as one run. Figures: lines found of the texts drawn, lines where
// nothing was drawn, names labelled right (and of them, those the glyphs of
// other lines named), wrong and refused, refused names no read of the
// recogniser gave, missing names refused, the same wrong count without the
// check on reads that agree on another text, and the time per shop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <random>

#include "label/labelling.h"
#include "label/name_choice.h"
#include "label/painted_shop.h"
#include "ocr/font_render.h"
#include "shop/shop_scene.h"
#include "shop/shop_state.h"

namespace {

using namespace kelvane;
using Clock = std::chrono::steady_clock;

constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kShopsPerRenderer = 10;
// Not in the sample roster; the first three are one character from a
// champion there (风铃, 赤焰, 紫霞仙子).
const std::vector<std::string> kMissingNames = {"风暴", "赤炎", "紫霞仙女", "天马行空", "金刚"};

void Figure(const char* name, double value, const char* unit) {
    std::printf("figure %s %.3f %s\n", name, value, unit);
}

struct Shop {
    engine::CaptureBuffer picture;
    // The text drawn at a line, by the line's middle; empty for none.
    std::function<std::string(const glyphs::Area&)> truth;
    std::vector<std::string> texts;  // all texts drawn
};

struct Tally {
    int drawn = 0;
    int found = 0;
    int spurious = 0;
    int right = 0;
    int wrong = 0;
    int refused = 0;
    int missingDrawn = 0;
    int missingRefused = 0;
    int wrongWithoutAgreement = 0;
    int byGlyphs = 0;   // of the right, those the glyphs of named lines named
    int neverRead = 0;  // of the refused, those no read gave

    double seconds = 0;
    int shops = 0;
};

bool IsMissing(const std::string& text) {
    return std::find(kMissingNames.begin(), kMissingNames.end(), text) != kMissingNames.end();
}

void Count(const Shop& shop, const std::vector<label::Proposal>& proposals,
           const label::Roster& roster, Tally& tally) {
    std::map<std::string, int> seen;
    for (const label::Proposal& proposal : proposals) {
        const std::string truth = shop.truth(proposal.box);
        if (truth.empty()) {
            ++tally.spurious;
            continue;
        }
        ++seen[truth];
        const bool missing = IsMissing(truth);
        if (proposal.name == nullptr) {
            missing ? ++tally.missingRefused : ++tally.refused;
            const auto truthCharacters = label::NameCharacters(truth);
            const bool read = std::any_of(
                proposal.reads.begin(), proposal.reads.end(), [&](const label::LineRead& r) {
                    return label::NameCharacters(r.text) == truthCharacters;
                });
            if (!missing && !read) ++tally.neverRead;
        } else if (proposal.name->utf8 == truth) {
            ++tally.right;
            tally.byGlyphs += proposal.byGlyphs;
        } else {
            ++tally.wrong;
            std::cerr << "label_bench: " << truth << " labelled " << proposal.name->utf8 << "\n";
        }
        if (!missing && proposal.name == nullptr && std::getenv("LABEL_BENCH_REFUSALS")) {
            std::cerr << "label_bench: refused " << truth << " at " << proposal.box.x1 << ","
                      << proposal.box.y1 << "," << proposal.box.x2 << "," << proposal.box.y2 << " ("
                      << proposal.widthInHeights << " heights): " << proposal.refusal << "\n";
        }
        // The same reads without the check on agreeing reads.
        const auto names =
            roster.Of(std::string(proposal.place) == "level"  ? label::NameKind::kLevel
                      : std::string(proposal.place) == "item" ? label::NameKind::kItem
                                                              : label::NameKind::kChampion);
        const label::NameChoice loose =
            label::ChooseName(proposal.reads, proposal.widthInHeights, names, {0});
        if (loose.name && loose.name->utf8 != truth) ++tally.wrongWithoutAgreement;
    }
    for (const std::string& text : shop.texts) {
        ++tally.drawn;
        if (IsMissing(text)) ++tally.missingDrawn;
        if (seen[text] > 0) {
            ++tally.found;
            --seen[text];
        } else if (std::getenv("LABEL_BENCH_REFUSALS")) {
            std::cerr << "label_bench: no line found for " << text << "\n";
        }
    }
}

}  // namespace

int main() {
    std::string error;
    label::Roster roster;
    if (!label::LoadRoster(std::string(KELVANE_SOURCE_DIR) + "/sample", roster, error)) {
        std::cerr << "label_bench: " << error << "\n";
        return 1;
    }
    auto font = ocr::FontRenderer::Open(kFont, 16, error);
    const auto champions = shop::ReadRoster(std::string(KELVANE_SOURCE_DIR) + "/sample/roster.txt");
    if (!font || !champions) {
        std::cerr << "label_bench: cannot open the font or the sample roster\n";
        return 1;
    }
    const auto items = roster.Of(label::NameKind::kItem);
    label::LineReader reader;
    if (!reader.Ready()) {
        std::cerr << "label_bench: " << reader.Error() << "\n";
        return 1;
    }

    std::mt19937 random(2027);
    std::uniform_int_distribution<std::size_t> pickChampion(0, champions->size() - 1);
    std::uniform_int_distribution<std::size_t> pickItem(0, items.size() - 1);
    // Five cards; in shops 2, 5 and 8 one card is a missing name, in 3 and 7 one is sold.
    auto cardsOf = [&](int k) {
        std::vector<std::string> cards;
        for (int i = 0; i < 5; ++i) cards.push_back((*champions)[pickChampion(random)].name);
        if (k % 3 == 2)
            cards[static_cast<std::size_t>(k) % 5] = kMissingNames[(k / 3) % kMissingNames.size()];
        if (k == 3 || k == 7) cards[static_cast<std::size_t>(k + 1) % 5].clear();
        return cards;
    };

    std::vector<Shop> shops;
    shop::ShopState state;
    state.roster = *champions;
    state.varyLooks = true;
    for (int k = 0; k < kShopsPerRenderer; ++k) {
        const std::vector<std::string> cards = cardsOf(k);
        std::string command = "shop";
        for (const std::string& card : cards)
            command += " " + (card.empty() ? std::string("-") : card);
        const std::string item = items[pickItem(random)]->utf8;
        const int level = 3 + k % 7;
        shop::Apply(shop::ParseCommand(command), state, random);
        shop::Apply(shop::ParseCommand("level " + std::to_string(level)), state, random);
        shop::Apply(shop::ParseCommand("item " + item), state, random);
        ocr::BgrPicture picture;
        shop::DrawScene(state, *font, picture, shop::SceneStyle::Game);
        Shop drawn;
        drawn.picture.Hold(picture.pixels, picture.width, picture.height);
        const std::string levelText = std::to_string(level) + "级";
        drawn.truth = [cards, item, levelText](const glyphs::Area& box) -> std::string {
            const int x = (box.x1 + box.x2) / 2;
            const int y = (box.y1 + box.y2) / 2;
            if (y < 900) return item;
            if (x < shop::kCardLeft) return levelText;
            const int card = shop::CardAt(x, y);
            return card >= 0 ? cards[static_cast<std::size_t>(card)] : std::string();
        };
        drawn.texts = {levelText, item};
        for (const std::string& card : cards) {
            if (!card.empty()) drawn.texts.push_back(card);
        }
        shops.push_back(std::move(drawn));
    }
    for (int k = 0; k < kShopsPerRenderer; ++k) {
        const std::vector<std::string> cards = cardsOf(k);
        const std::string item = items[pickItem(random)]->utf8;
        auto painted = std::make_shared<testing::PaintedShop>(
            testing::PaintShop(cards, 3 + (k + 3) % 7, item, k, k % 2 == 1));
        Shop drawn;
        drawn.picture = painted->picture.Capture();
        drawn.truth = [painted](const glyphs::Area& box) {
            const testing::ShopText* text = painted->TextAt(box);
            return text ? text->utf8 : std::string();
        };
        for (const testing::ShopText& text : painted->texts) drawn.texts.push_back(text.utf8);
        shops.push_back(std::move(drawn));
    }

    // Each renderer's shops are one labelling run, as a player's screenshots
    // of one game are.
    Tally tally;
    for (std::size_t first = 0; first < shops.size(); first += kShopsPerRenderer) {
        const auto start = Clock::now();
        label::Labeller labeller(reader, label::AllPlaces(), roster);
        for (std::size_t k = first; k < first + kShopsPerRenderer; ++k)
            labeller.Add(shops[k].picture);
        const auto labelled = labeller.Finish();
        tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (std::size_t k = 0; k < labelled.size(); ++k) {
            ++tally.shops;
            Count(shops[first + k], labelled[k], roster, tally);
        }
    }
    const int known = tally.right + tally.wrong + tally.refused;
    Figure("label_texts_drawn", tally.drawn, "lines");
    Figure("label_names_found", static_cast<double>(tally.found) / tally.drawn, "share");
    Figure("label_spurious_lines", tally.spurious, "lines");
    Figure("label_right", tally.right, "names");
    Figure("label_right_by_glyphs", tally.byGlyphs, "names");
    Figure("label_wrong", tally.wrong, "names");
    Figure("label_refused_percent", known > 0 ? 100.0 * tally.refused / known : 0, "%");
    Figure("label_refused_never_read", tally.neverRead, "names");
    Figure(
        "label_missing_refused",
        tally.missingDrawn > 0 ? static_cast<double>(tally.missingRefused) / tally.missingDrawn : 1,
        "share");
    Figure("label_wrong_without_agreement_check", tally.wrongWithoutAgreement, "names");
    Figure("label_ms_per_shop", 1000 * tally.seconds / tally.shops, "ms");
    return 0;
}
