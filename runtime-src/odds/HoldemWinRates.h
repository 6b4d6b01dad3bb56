// Exact win rates for Texas Hold'em and short-deck Hold'em: every completion of the board from the
// cards nobody holds, every player's best hand on it, each completion shared equally among the members
// of a group who tie for the best hand.
//
// Arguments as WinRateRequest.h describes them. Refused (an empty result) for: no player, no group, a
// board of other than 0, 3 or 4 cards, an empty group, a member that is no player, a player without
// exactly two hole cards, and fewer than five cards for board and completion together. Duplicate cards
// are accepted and count once in every hand they enter.
//
// Cost: the flop and the turn visit their C(O, 2) and O completions (O unseen cards) with one
// evaluateHand per player each. Before the flop, groups of one or two members are counted by board
// classes (the ranks of the five cards, and for boards with three or more cards of a suit the cards of
// that suit): about 6,200 rank multisets plus a few tens of thousands of suit classes, whatever the
// number of completions. Larger groups need the completions in order (their shares of 1/3, 1/5, ...
// are not exact, so the order of the sums shows in the last bits); they are visited one by one, with
// each player's value looked up by the board's ranks unless the board gives him a flush, and each
// group's judgement kept per rank multiset. Memory before the flop: about 95 KB per player, and for
// groups of three or more members 190 KB per group (185 KB heads-up, 1 MB for nine players).
#pragma once

#include "odds/WinRateRequest.h"

namespace odds {

GroupRates holdemWinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                          const PlayerGroups& playerGroups);

// The same over the 36-card deck (six to ace), with the short-deck straights and a flush above a full house.
GroupRates shortDeckWinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                             const PlayerGroups& playerGroups);

// The two halves of the functions above. The tie tally: how the completions fall, counted exactly (not
// served for groups of more than 64 members); the rates come from it wherever it settles them. The
// share tally: the totals of the shares added completion after completion, in order, which give every
// other rate.
TieTally holdemTieTally(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                        const PlayerGroups& playerGroups);
TieTally shortDeckTieTally(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                           const PlayerGroups& playerGroups);
ShareTally holdemShareTally(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                            const PlayerGroups& playerGroups);
ShareTally shortDeckShareTally(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                               const PlayerGroups& playerGroups);

} // namespace odds
