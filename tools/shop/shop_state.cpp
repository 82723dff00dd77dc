#include "shop/shop_state.h"
#include <algorithm>

#include <charconv>
#include <fstream>
#include <sstream>

namespace kelvane::shop {
namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [next, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && next == end;
}

}  // namespace

Command ParseCommand(const std::string& line) {
    Command command;
    std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#') {
        command.kind = CommandKind::Nothing;
        return command;
    }
    const std::string verb = words[0];
    words.erase(words.begin());
    if (verb == "roster") {
        command.kind = CommandKind::Roster;
        command.words = std::move(words);
    } else if (verb == "shop") {
        if (words.size() != kCardCount) {
            command.error = "shop needs 5 names (\"-\" for an empty card)";
            return command;
        }
        command.kind = CommandKind::Shop;
        command.words = std::move(words);
    } else if (verb == "level") {
        if (words.size() != 1 || !ParseInt(words[0], command.level) || command.level < 1 ||
            command.level > 99) {
            command.error = "level needs one number from 1 to 99";
            return command;
        }
        command.kind = CommandKind::Level;
    } else if (verb == "item") {
        if (words.size() > 1) {
            command.error = "item takes one name (or none to clear it)";
            return command;
        }
        command.kind = CommandKind::Item;
        command.words = std::move(words);
    } else if (verb == "echo") {
        command.kind = CommandKind::Echo;
        const std::size_t start = line.find_first_not_of(" \t");
        const std::size_t text = line.find_first_not_of(" \t", start + verb.size());
        if (text != std::string::npos) command.text = line.substr(text);
    } else if (verb == "quit") {
        command.kind = CommandKind::Quit;
    } else {
        command.error = "unknown command '" + verb + "'";
    }
    return command;
}

CardLook PickLook(std::mt19937& random, int cost) {
    const int base =
        kPlateGreyLow + kPlateJitter +
        (std::clamp(cost, 1, 5) - 1) * (kPlateGreyHigh - kPlateGreyLow - 2 * kPlateJitter) / 4;
    std::uniform_int_distribution<int> plate(base - kPlateJitter, base + kPlateJitter);
    std::uniform_int_distribution<int> inset(kNameInsetLow, kNameInsetHigh);
    std::uniform_int_distribution<int> top(kNameTopLow, kNameTopHigh);
    CardLook look;
    look.plateGrey = plate(random);
    look.nameInset = inset(random);
    look.nameShift64 = PickShift(random);
    look.nameTop = top(random);
    return look;
}

int PickShift(std::mt19937& random) {
    return std::uniform_int_distribution<int>(0, kShift64High)(random);
}

void Apply(const Command& command, ShopState& state, std::mt19937& random) {
    switch (command.kind) {
        case CommandKind::Roster:
            state.roster.clear();
            for (const std::string& name : command.words) state.roster.push_back({name, 1});
            break;
        case CommandKind::Shop:
            for (int i = 0; i < kCardCount; ++i) {
                const auto card = static_cast<std::size_t>(i);
                const std::string& name = command.words[card];
                state.cards[card] = name == "-" ? std::string() : name;
                if (state.varyLooks && !state.cards[card].empty()) {
                    state.looks[card] = PickLook(random, CostOf(state, name));
                }
            }
            break;
        case CommandKind::Level:
            state.level = command.level;
            if (state.varyLooks) state.levelShift64 = PickShift(random);
            break;
        case CommandKind::Item:
            state.item = command.words.empty() ? "" : command.words[0];
            if (state.varyLooks && !state.item.empty()) state.itemShift64 = PickShift(random);
            break;
        default:
            break;
    }
}

std::optional<std::vector<Champion>> ReadRoster(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::vector<Champion> roster;
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        Champion champion{words[0], 1};
        if (words.size() > 1 && (!ParseInt(words[1], champion.cost) || champion.cost < 1)) {
            champion.cost = 1;
        }
        roster.push_back(champion);
    }
    if (file.bad()) return std::nullopt;
    return roster;
}

int CostOf(const ShopState& state, const std::string& name) {
    for (const Champion& champion : state.roster) {
        if (champion.name == name) return champion.cost;
    }
    return 1;
}

void Reroll(ShopState& state, std::mt19937& random) {
    for (std::size_t i = 0; i < state.cards.size(); ++i) {
        if (state.roster.empty()) {
            state.cards[i].clear();
            continue;
        }
        std::uniform_int_distribution<std::size_t> pick(0, state.roster.size() - 1);
        state.cards[i] = state.roster[pick(random)].name;
        if (state.varyLooks) state.looks[i] = PickLook(random, CostOf(state, state.cards[i]));
    }
}

std::string Buy(ShopState& state, int card) {
    if (card < 0 || card >= kCardCount) return {};
    std::string name;
    name.swap(state.cards[static_cast<std::size_t>(card)]);
    return name;
}

}  // namespace kelvane::shop
