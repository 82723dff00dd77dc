// What the practice shop shows: the roster it rerolls from, five cards, the
// player's level and an item name, changed by commands (one per line, UTF-8)
// and by the player's double clicks and the key D.
#pragma once

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kelvane::shop {

inline constexpr int kCardCount = 5;

struct Champion {
    std::string name;  // UTF-8
    int cost = 1;
};

struct ShopState {
    std::vector<Champion> roster;
    std::array<std::string, kCardCount> cards;  // empty: no card
    int level = 0;                              // 0: none shown
    std::string item;                           // empty: none shown
};

enum class CommandKind { Invalid = 0, Roster, Shop, Level, Item, Quit, Nothing };

struct Command {
    CommandKind kind = CommandKind::Invalid;
    std::vector<std::string> words;
    int level = 0;
    std::string error;  // for Invalid
};

// Parses one command line: "roster NAME...", "shop N N N N N" ("-" for an
// empty card), "level N" (1..99), "item [NAME]", "quit"; blank lines and
// lines starting with "#" are Nothing.
Command ParseCommand(const std::string& line);

// Applies a parsed command (not Quit, Nothing or Invalid) to the state.
void Apply(const Command& command, ShopState& state);

// Reads "name cost" lines (UTF-8, "#" comments); nothing when unreadable.
std::optional<std::vector<Champion>> ReadRoster(const std::string& path);

// Cost of a champion by the roster, 1 when it is not listed.
int CostOf(const ShopState& state, const std::string& name);

// Five cards drawn from the roster (repeats allowed); all empty without one.
void Reroll(ShopState& state, std::mt19937& random);

// Empties a card and gives its name; empty when the card was empty.
std::string Buy(ShopState& state, int card);

}  // namespace kelvane::shop
