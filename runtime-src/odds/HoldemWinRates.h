// Exact win rates for Texas Hold'em and short-deck Hold'em: every completion of the board from the
// cards nobody holds, every player's best hand on it, each completion shared equally among the members
// of a group who tie for the best hand.
//
// Arguments as WinRateRequest.h describes them. Refused (an empty result) for: no player, no group, a
// board of other than 0, 3 or 4 cards, an empty group, a member that is no player, a player without
// exactly two hole cards, and fewer than five cards for board and completion together. Duplicate cards
// are accepted and count once in every hand they enter.
//
// Every way of visiting counts, per member, the completions he wins alone or shares with t - 1 others
// (exact integers), and the rates come from these counts; only a rate too close to a half for the
// counts to settle (see countedWinRate) makes the request share its completions in order as well, which
// gives the same doubles as addPotShares completion after completion.
//
// Cost: the flop and the turn are counted by classes of completions (TwoCardRunouts.h): every player
// valued once per rank multiset of the coming cards (at most 91) and, where someone may hold a flush,
// once per class of the coming cards of that suit and the ranks of the others (at most a few hundred),
// whatever the number of completions; their in-order way visits the C(O, 2) and O completions (O
// unseen cards) with one evaluateHand per player each. Before the flop the completions are counted by board
// classes: about 6,200 rank multisets, each valued once per player from the rank counts, and for boards with
// three or more cards of a suit that give someone a flush, up to a few tens of thousands of classes (the
// cards of that suit, the ranks of the others), whatever the number of completions. The in-order way before
// the flop visits the completions one by one, with each player's value looked up by the board's ranks unless
// the board gives him a flush, and each group's judgement kept per rank multiset. Memory before the
// flop: 25 KB per player, 74 KB per group and 25 KB more for the counting (150 KB heads-up, 320 KB for
// nine players); 25 KB per player and 50 KB per group for the in-order way.
#pragma once

#include "odds/WinRateRequest.h"

namespace odds {

GroupRates holdemWinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                          const PlayerGroups& playerGroups);

// The same over the 36-card deck (six to ace), with the short-deck straights and a flush above a full house.
GroupRates shortDeckWinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                             const PlayerGroups& playerGroups);

// The two halves of the functions above, for the standard or the short deck. The tie tally: how the
// completions fall, counted exactly (not served for groups of more than 64 members); the rates come from
// it wherever it settles them. The share tally: the totals of the shares added completion after
// completion, in order, which give every other rate.
TieTally twoCardTieTally(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                         const PlayerGroups& playerGroups, DeckRule deck);
ShareTally twoCardShareTally(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                             const PlayerGroups& playerGroups, DeckRule deck);

} // namespace odds
