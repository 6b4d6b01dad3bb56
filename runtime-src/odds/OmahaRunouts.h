// The flop and the turn of Omaha, counted by classes of completions (RunoutClasses.h).
#pragma once

#include <vector>

#include "odds/Card.h"
#include "odds/HolePairs.h"
#include "odds/PotShareAccumulators.h"

namespace odds {

// Counts into counter every completed board of `board` (three or four cards) from the unseen cards,
// for players with these hole pairs (two cards each, none unseen). A player's value is the best of his
// pairs with the three-card parts of the board: the parts of board cards alone are evaluated once;
// for the others, which hold one or two coming cards, each pair with its board cards is counted by rank
// once and valued with every rank the coming cards can have (6 * 13 per pair on the turn, 3 * (13 +
// 91) on the flop), and the flushes they can make are added class by class.
void countOmahaRunouts(const std::vector<Card>& board, const std::vector<HolePairMasks>& holePairMasks,
                       CardMask unseen, TieCounter& counter);

} // namespace odds
