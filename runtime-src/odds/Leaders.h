// Current hand values and the leaders of a table.
//
// A player's value is the best hand his variant lets him make from his hole cards and the board; the
// variant comes from the game flags (see HandRule in GameRules.h). A player with the wrong number of hole
// cards for the variant has the value 0, which every valued hand beats. Everything here is a pure function
// over the constant evaluator tables.
#pragma once

#include <cstdint>
#include <vector>

#include "odds/Card.h"
#include "odds/GameFlags.h"
#include "odds/GameRules.h"
#include "odds/HandValue.h"
#include "odds/HolePairs.h"

namespace odds {

// One player at the table. Uids need not be unique.
struct PlayerHand {
    std::vector<Card> holeCards;
    int64_t uid = 0;
};

// A player's current value, the working record of findLeaders.
struct PlayerValue {
    int64_t uid = 0;
    HandValue value;
};

// Texas Hold'em: exactly two hole cards with the whole board (a card named twice counts once); 0 for any
// other number of hole cards. One evaluation.
HandValue holdemHandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards);

// Short-deck Hold'em: as holdemHandValue, with the short-deck straights. One evaluation.
HandValue shortDeckHandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards);

// Omaha: the best value, as a plain integer maximum and always with the standard evaluation, of one
// hole pair with one board set. A board of 4 cards gives its 4 three-card subsets and a board of 5 its
// 10; any other board (empty, up to 3 cards, 6 or more) is one set, used whole. Costs sets x pairs
// evaluations.
HandValue omahaBestValue(const std::vector<Card>& board, const HolePairMasks& holePairMasks);

// Omaha with four, five or six hole cards: omahaBestValue over every pair of them; 0 unless the hand holds
// exactly that many cards.
HandValue omaha4HandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards);
HandValue omaha5HandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards);
HandValue omaha6HandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards);

// The value of one player's hand under the rule's variant (see GameRules.h).
HandValue playerHandValue(const HandRule& rule, const std::vector<Card>& board,
                          const std::vector<Card>& holeCards);

// The uids of every player whose current value equals the best at the table, valued and ranked by the
// rule the flags give (HandRule).
// A uid appears once for each leading player who carries it; the order among tied leaders is
// arbitrary. Empty only when there are no players.
std::vector<int64_t> findLeaders(const GameFlags& flags, const std::vector<Card>& board,
                                 const std::vector<PlayerHand>& players);
// The same for a rule already decoded from the flags.
std::vector<int64_t> findLeaders(const HandRule& rule, const std::vector<Card>& board,
                                 const std::vector<PlayerHand>& players);

} // namespace odds
