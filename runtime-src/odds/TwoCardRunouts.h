// The flop and the turn of Texas Hold'em and short deck, counted by classes of completions
// (RunoutClasses.h): each player's hole cards and the board are counted by rank once, and only the
// coming cards are added to them.
#pragma once

#include <vector>

#include "odds/Card.h"
#include "odds/DeckRule.h"
#include "odds/PotShareAccumulators.h"

namespace odds {

// Counts into counter every completion of a board of 5 - coming cards (coming 1 or 2) from the unseen
// cards, for players holding `holes` (two cards each, none unseen). Cost: every player valued from his
// rank counts once per multiset of coming ranks (at most 91), and once per class of completions with a
// flush for those who may hold one (at most a few hundred classes, on a monotone flop).
void countTwoCardRunouts(CardMask boardMask, const std::vector<CardMask>& holes, CardMask unseen, int coming,
                         DeckRule deck, TieCounter& counter);

} // namespace odds
