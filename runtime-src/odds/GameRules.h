// What the game flags decide, decoded once by each operation into typed rules: the flags are read here
// and nowhere else in the engine. Only the presence of a key counts.
//
//   win rates (computeWinRates)          GameVariant  the game, by gameVariantOf
//   leaders and outs (findLeaders,       HandRule     the game, the ranking of hands and the deck the
//   computeOuts, runner-runner)                       outs draw the next card from
#pragma once

#include <cstddef>
#include <cstdint>

#include "odds/DeckRule.h"
#include "odds/GameFlags.h"

namespace odds {

// The game, and with it how a player's hand is made:
//   "is_plo" present: Omaha with 5 hole cards under "is_plo5", else 6 under "is_plo6", else 4; always
//   the 52-card deck and the standard evaluation;
//   "is_plo" absent: two-card short-deck Hold'em under "is_short_deck", else Texas Hold'em.
// "is_plo5" and "is_plo6" without "is_plo" count for nothing.
enum class GameVariant : uint8_t { holdem, shortDeckHoldem, omaha4, omaha5, omaha6 };

GameVariant gameVariantOf(const GameFlags& flags);

// The number of hole cards a hand of the variant holds.
constexpr size_t holeCardCount(GameVariant variant) {
    switch (variant) {
    case GameVariant::omaha4:
        return 4;
    case GameVariant::omaha5:
        return 5;
    case GameVariant::omaha6:
        return 6;
    default:
        return 2;
    }
}

constexpr bool isOmaha(GameVariant variant) {
    return holeCardCount(variant) > 2;
}

// The deck the variant deals from and evaluates straights with: the short deck only in short-deck
// Hold'em.
constexpr DeckRule deckOfVariant(GameVariant variant) {
    return variant == GameVariant::shortDeckHoldem ? DeckRule::shortDeck : DeckRule::standard;
}

// How the leaders and the outs of a table are found: each player's value by the variant; `deck` is the
// short deck whenever "is_short_deck" is present, Omaha included, and then both ranks the hands (a
// flush beats a full house) and leaves the deuces to fives out of the cards the outs draw next. The
// variant's own straights are deckOfVariant's.
struct HandRule {
    GameVariant variant = GameVariant::holdem;
    DeckRule deck = DeckRule::standard;
};

HandRule handRuleFor(const GameFlags& flags);

// The most players a deck deals to: each his hole cards, with a board of five left. A table of more
// players must repeat cards, which the engine accepts, and the work grows with every player.
constexpr size_t playerLimit(DeckRule deck, size_t holeCards) {
    return (deckSize(deck) - 5) / holeCards;
}

// For the win rates: 23 in Hold'em, 15 in short deck, 11, 9 or 7 in Omaha with 4, 5 or 6 hole cards.
constexpr size_t playerLimit(GameVariant variant) {
    return playerLimit(deckOfVariant(variant), holeCardCount(variant));
}

// For the leaders and the outs, whose deck is the short one whenever "is_short_deck" is present.
constexpr size_t playerLimit(const HandRule& rule) {
    return playerLimit(rule.deck, holeCardCount(rule.variant));
}

} // namespace odds
