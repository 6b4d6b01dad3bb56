// Exact win rates for Omaha with four, five or six hole cards: a hand is the best five cards made of
// exactly two hole cards and exactly three board cards. Always the 52-card deck, the standard
// evaluation and the standard order of hands.
//
// Arguments as WinRateRequest.h describes them. Refused (an empty result) for: no player, no group, a
// board of other than 0, 3 or 4 cards, a player without exactly n hole cards (n = 4, 5, 6), an empty
// group, a member that is no player, and fewer than five cards for board and completion together.
//
// As for holdemWinRates, the completed boards are counted and the rates come from the counts; only a
// rate too close to a half for the counts to settle makes the request share its boards in order too.
//
// Cost: on the flop and the turn the completed boards are counted by classes (OmahaRunouts.h): each
// pair with its board cards is valued once per rank the coming cards can have, and the flushes the
// coming cards make are added class by class. Before the flop, and for the in-order way, each player's
// value with every three-card part of the board that occurs is computed once per call (one
// evaluateHand per hole pair) and kept in an OmahaSubsetCache; a completed board then costs a maximum
// over cached entries per player. Before the flop every part occurs, so the cache is filled first (with
// three cards of more than one suit a value depends on their ranks alone, so it is computed once per
// multiset of three ranks) and the boards are swept along its rows, batch after batch; each batch is
// counted per group, in one pass for up to three members, else in one pass for the best values and one
// per member. Memory: the cache, 4 * C(n, 3) bytes per player for the n cards of board and unseen cards
// together (53 KB heads-up in four-card Omaha); on the flop and the turn without it, a few KB.
#pragma once

#include "odds/HolePairs.h"
#include "odds/OmahaSubsetCache.h"
#include "odds/WinRateRequest.h"

namespace odds {

GroupRates omaha4WinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                          const PlayerGroups& playerGroups);
GroupRates omaha5WinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                          const PlayerGroups& playerGroups);
GroupRates omaha6WinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                          const PlayerGroups& playerGroups);

// The enumeration itself, given each player's hole pairs, two cards each as makeHolePairMasks makes
// them (a player without pairs has the value 0 on every board).
GroupRates omahaWinRates(const std::vector<Card>& board, CardMask knownMask,
                         const std::vector<HolePairMasks>& holePairMasks, const PlayerGroups& playerGroups);

// For each player: out = the larger of in and his best value with the cards at positions i, j, k of
// the cache's card list, from the cache (computed there when met for the first time).
void omahaSubsetBest(int i, int j, int k, const std::vector<HolePairMasks>& holePairMasks,
                     OmahaSubsetCache& cache, const std::vector<HandValue>& in, std::vector<HandValue>& out);

// The two halves of omahaWinRates, as for holdemWinRates: the completed boards counted exactly (not
// served for groups of more than 64 members), and the share totals reached in order.
TieTally omahaTieTally(const std::vector<Card>& board, CardMask knownMask,
                       const std::vector<HolePairMasks>& holePairMasks, const PlayerGroups& playerGroups);
ShareTally omahaShareTally(const std::vector<Card>& board, CardMask knownMask,
                           const std::vector<HolePairMasks>& holePairMasks, const PlayerGroups& playerGroups);

} // namespace odds
