// The shape of a win-rate request and of its result, and the share step every enumeration uses.
//
// A request is passed to an enumeration as four arguments, in this order:
//   board        the board cards dealt so far (0, 3 or 4 are served);
//   knownMask    cards that must not come on the board (the enumeration adds the board and the hole
//                cards to it itself);
//   holeLists    one list of hole cards per player; a player is his position here;
//   playerGroups groups of player indexes; each group is judged by itself on every completion of the
//                board, its members competing only with one another.
// The result, GroupRates, holds one list of rates per group, one rate (0..10000, units of 1/10000) per
// member position. An empty GroupRates means the request was refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "odds/Card.h"
#include "odds/DeckRule.h"
#include "odds/HandValue.h"

namespace odds {

using HoleLists = std::vector<std::vector<Card>>;
using PlayerGroups = std::vector<std::vector<int32_t>>;
using GroupRates = std::vector<std::vector<int32_t>>;
// Running totals of one enumeration, shaped like playerGroups: one sum of shares per member position.
using ShareTotals = std::vector<std::vector<double>>;
// What every win-rate enumeration is (holdemWinRates, omaha4WinRates, ...).
using WinRateEnumeration = GroupRates (*)(const std::vector<Card>& board, CardMask knownMask,
                                          const HoleLists& holeLists, const PlayerGroups& playerGroups);

// Shares one completion of the board within every group: the members with the best value under the
// ranking (see DeckRule.h) each get 1/k of it, k being how many tie. values holds one HandValue per
// player. Returns false at the first group without members (leaving the totals of the groups before it
// updated), true otherwise.
bool addPotShares(const std::vector<HandValue>& values, const PlayerGroups& playerGroups,
                  ShareTotals& shareTotals, DeckRule ranking);
// The same with the ranking as a flag: the short deck's when shortDeckRule is set.
bool addPotShares(const std::vector<HandValue>& values, const PlayerGroups& playerGroups,
                  ShareTotals& shareTotals, bool shortDeckRule);

// The share of each of k tied players: tieShares[k - 1] up to nine, 1/k computed directly beyond.
inline double tieShare(size_t k) {
    return k <= tieShares.size() ? tieShares[k - 1] : 1.0 / double(k);
}

// Checks the groups against the number of players: false (and the request is refused) when a group is
// empty or names a player that does not exist.
bool validGroups(const PlayerGroups& playerGroups, size_t playerCount);
// The same check, and zeroed totals shaped like the groups.
bool makeShareTotals(const PlayerGroups& playerGroups, size_t playerCount, ShareTotals& shareTotals);

// The number of completions of a board of boardSize cards (0, 3 or 4) from `remaining` unseen cards,
// computed in unsigned 32-bit arithmetic: C(remaining, 5 - boardSize).
uint64_t completionCount(size_t boardSize, uint32_t remaining);

// An enumeration's share totals and the number of completions they came from, before rounding; what a
// GroupRates is made of. Not served: the request was refused.
struct ShareTally {
    bool served = false;
    ShareTotals totals;
    uint64_t completions = 0;

    bool operator==(const ShareTally&) const = default;
};

// The rate of a share total: total * 10000 / completions, rounded half away from zero.
int32_t winRate(double total, uint64_t completions);
// One list of rates per group; empty when the tally was not served.
GroupRates winRates(const ShareTally& tally);

// How an enumeration's completions fell, exactly: for member position j of group g, ties[g][j][t - 1]
// is the number of completions on which he was one of t members with the best hand (t = 1: he won
// alone), for t = 1 .. the size of the group. Not served: the request was refused, or not counted.
struct TieTally {
    bool served = false;
    std::vector<std::vector<std::vector<int64_t>>> ties;
    uint64_t completions = 0;

    bool operator==(const TieTally&) const = default;
};

// The rate the in-order share totals give a member whose completions fell as `ties` says (ties[t - 1]:
// shared with t members), whenever the counts settle it. Shares of 1/2^i add up exactly, so then the
// total is exact and the rate too. Other shares (1/3, 1/5, ...) are not exact doubles, and the total
// reached by adding them in order differs from the exact one by rounding: the rate is given only when
// every value within the bound of that rounding rounds to the same integer; nothing when the exact rate
// lies too close to a half.
std::optional<int32_t> countedWinRate(const std::vector<int64_t>& ties, uint64_t completions);

} // namespace odds
