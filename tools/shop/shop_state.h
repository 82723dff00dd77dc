// What the practice shop shows: the roster it rerolls from, five cards with
// the look each was given when it was filled, the player's level and an item
// name, changed by commands (one per line, UTF-8) and by the player's double
// clicks and the key D.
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

// How the game look draws one card: the base grey of its plate (the middle
// of its gradient) and where its name stands, x from the card's left edge
// plus a fraction of a pixel (nameShift64 / 64), and the top row in the
// window. Ranges are inclusive. As in a game, a card's plate follows the
// champion's cost: costs 1 to 5 have plates of their own, from the darkest
// to the brightest, and each card varies its plate's grey by up to
// kPlateJitter around its cost's.
struct CardLook {
    int plateGrey = 64;
    int nameInset = 12;
    int nameTop = 1050;
    int nameShift64 = 0;
};
inline constexpr int kPlateGreyLow = 24;
inline constexpr int kPlateGreyHigh = 64;
inline constexpr int kPlateJitter = 2;
inline constexpr int kNameInsetLow = 6;
inline constexpr int kNameInsetHigh = 24;
inline constexpr int kNameTopLow = 1046;
inline constexpr int kNameTopHigh = 1054;
// Fractions of a pixel a line starts right of its whole-pixel place, in
// 1/64 px: the game look puts text between pixels.
inline constexpr int kShift64High = 63;

struct ShopState {
    std::vector<Champion> roster;
    std::array<std::string, kCardCount> cards;  // empty: no card
    std::array<CardLook, kCardCount> looks;
    // Whether filling a card (a shop command or a reroll) gives it a new
    // look from the shop's generator; otherwise looks stay as they are.
    bool varyLooks = false;
    int level = 0;     // 0: none shown
    std::string item;  // empty: none shown
    // Where the game look starts the level's and the item name's lines
    // right of their places, in 1/64 px; new from the generator with each
    // level or item command when the state varies looks.
    int levelShift64 = 0;
    int itemShift64 = 0;
};

enum class CommandKind { Invalid = 0, Roster, Shop, Level, Item, Echo, Quit, Nothing };

struct Command {
    CommandKind kind = CommandKind::Invalid;
    std::vector<std::string> words;
    int level = 0;
    std::string text;   // for Echo
    std::string error;  // for Invalid
};

// Parses one command line: "roster NAME...", "shop N N N N N" ("-" for an
// empty card), "level N" (1..99), "item [NAME]", "echo [TEXT]" (TEXT is the
// rest of the line after the blanks that follow "echo"), "quit"; blank lines
// and lines starting with "#" are Nothing.
Command ParseCommand(const std::string& line);

// Applies a parsed command that changes the state (Roster, Shop, Level,
// Item) to it; a card filled by Shop takes a look from `random` when the
// state varies looks, and so does the line a Level or Item shows (its
// shift, PickShift).
void Apply(const Command& command, ShopState& state, std::mt19937& random);

// A look for a card of a champion of `cost` (1..5; others count as the
// nearest): the plate's grey evenly within kPlateJitter of its cost's, the
// name's place evenly from its ranges.
CardLook PickLook(std::mt19937& random, int cost);
// A line's shift, evenly 0..kShift64High.
int PickShift(std::mt19937& random);

// Reads "name cost" lines (UTF-8, "#" comments); nothing when unreadable.
std::optional<std::vector<Champion>> ReadRoster(const std::string& path);

// Cost of a champion by the roster, 1 when it is not listed.
int CostOf(const ShopState& state, const std::string& name);

// Five cards drawn from the roster (repeats allowed), each followed by its
// look when the state varies looks; all empty without a roster.
void Reroll(ShopState& state, std::mt19937& random);

// Empties a card and gives its name; empty when the card was empty.
std::string Buy(ShopState& state, int card);

}  // namespace kelvane::shop
