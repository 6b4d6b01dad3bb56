// The two decks the engine deals from, and everything the short deck changes: its 36 cards (six to
// ace), its straights (ace, six, seven, eight, nine the lowest; the evaluator picks the table) and its
// ranking, in which a flush beats a full house. The rule is passed as a value wherever it matters, so a
// call says which deck it means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "odds/Card.h"
#include "odds/HandValue.h"

namespace odds {

enum class DeckRule : uint8_t { standard, shortDeck };

// For the entry points that take the rule as a flag.
constexpr DeckRule deckRuleFor(bool shortDeck) {
    return shortDeck ? DeckRule::shortDeck : DeckRule::standard;
}

// The deck's cards in index order: fullDeck or shortDeck.
inline const std::vector<Card>& deckOf(DeckRule rule) {
    return rule == DeckRule::shortDeck ? shortDeck : fullDeck;
}

// How many cards the deck holds: 52, or 36 in the short deck.
constexpr size_t deckSize(DeckRule rule) {
    return rule == DeckRule::shortDeck ? 36 : 52;
}

// The comparator of the ranking: compareShortDeckHandValues or compareHandValues.
using HandComparison = int (*)(HandValue, HandValue);
constexpr HandComparison comparisonOf(DeckRule ranking) {
    return ranking == DeckRule::shortDeck ? compareShortDeckHandValues : compareHandValues;
}

// An integer whose plain order is the ranking's order of hand values: the value itself in the standard
// ranking; in the short deck's, categories 5 (flush) and 6 (full house) trade places, a one-to-one map
// that keeps 0 at 0 and the order within each category. Equal keys belong to equal values.
constexpr int32_t orderKey(int32_t value, DeckRule ranking) {
    const bool flushOrFullHouse = uint32_t((value >> 24) - Flush) < 2u;
    return ranking == DeckRule::shortDeck && flushOrFullHouse ? value ^ (3 << 24) : value;
}

} // namespace odds
