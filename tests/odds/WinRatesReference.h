// Win rates the slow and literal way, for the tests to hold the engine against: every completion of
// the board in lexicographic order of the added cards, every player evaluated with evaluateHand, the
// shares added one completion at a time through an own copy of the share step (with its list of tied
// members), and for Omaha a cache of 52 * 52 * 52 card triples per player with the eleven running
// maxima of the ten three-card sets. The share step also counts, per member, the completions he shared
// with t members.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "odds/Odds.h"

namespace reference {

using odds::Card;
using odds::CardMask;
using odds::GroupRates;
using odds::HoleLists;
using odds::PlayerGroups;
using odds::ShareTotals;

using Ties = std::vector<std::vector<std::vector<int64_t>>>;

inline bool addPotShares(const std::vector<int32_t>& values, const PlayerGroups& groups, ShareTotals& totals,
                         Ties& ties, bool shortDeckRule) {
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].empty()) return false;
        int32_t best = 0;
        size_t k = 0;
        std::vector<size_t> tied;
        for (size_t j = 0; j < groups[g].size(); ++j) {
            const int32_t v = values[groups[g][j]];
            const odds::HandValue a(v), b(best);
            const int order =
                shortDeckRule ? odds::compareShortDeckHandValues(a, b) : odds::compareHandValues(a, b);
            if (order > 0) {
                best = v;
                k = 1;
                tied = {j};
            } else if (order == 0) {
                ++k;
                tied.push_back(j);
            }
        }
        const double share = k <= 9 ? odds::tieShares[k - 1] : 1.0 / double(k);
        for (size_t l : tied) {
            totals[g][l] += share;
            ++ties[g][l][k - 1];
        }
    }
    return true;
}

using Tally = odds::ShareTally;

// Both tallies of one enumeration: the in-order totals and the tie counts.
struct Outcome {
    odds::ShareTally shares;
    odds::TieTally ties;
};

inline Outcome served(ShareTotals totals, Ties ties, uint64_t count) {
    return {{true, std::move(totals), count}, {true, std::move(ties), count}};
}

inline GroupRates ratesOf(const Tally& tally) {
    GroupRates rates;
    if (!tally.served) return rates;
    for (const auto& group : tally.totals) {
        rates.emplace_back();
        for (double t : group)
            rates.back().push_back(int32_t(std::round(t * 10000.0 / double(tally.completions))));
    }
    return rates;
}

inline bool groupsValid(const PlayerGroups& groups, size_t players, ShareTotals& totals, Ties& ties) {
    for (const auto& g : groups) {
        if (g.empty()) return false;
        for (int32_t m : g)
            if (m < 0 || size_t(m) >= players) return false;
        totals.emplace_back(g.size(), 0.0);
        ties.emplace_back(g.size(), std::vector<int64_t>(g.size(), 0));
    }
    return true;
}

// Calls visit(mask of the added cards) for every completion: positions in the unseen cards ascending,
// the last card innermost.
template <class Visit>
inline uint64_t forEachCompletion(size_t boardSize, const std::vector<Card>& r, Visit&& visit) {
    const size_t o = r.size();
    uint64_t count = 0;
    auto m = [&](size_t i) { return odds::cardMask(r[i]); };
    if (boardSize == 4) {
        for (size_t i = 0; i < o; ++i, ++count)
            if (!visit(m(i))) return 0;
    } else if (boardSize == 3) {
        for (size_t i = 0; i < o; ++i)
            for (size_t j = i + 1; j < o; ++j, ++count)
                if (!visit(m(i) | m(j))) return 0;
    } else {
        for (size_t a = 0; a < o; ++a)
            for (size_t b = a + 1; b < o; ++b)
                for (size_t c = b + 1; c < o; ++c)
                    for (size_t d = c + 1; d < o; ++d)
                        for (size_t e = d + 1; e < o; ++e, ++count)
                            if (!visit(m(a) | m(b) | m(c) | m(d) | m(e))) return 0;
    }
    return count;
}

inline Outcome twoCardOutcome(const std::vector<Card>& board, CardMask known, const HoleLists& holeLists,
                              const PlayerGroups& groups, bool shortDeck) {
    if (holeLists.empty() || groups.empty()) return {};
    if (board.size() != 0 && board.size() != 3 && board.size() != 4) return {};
    ShareTotals totals;
    Ties ties;
    if (!groupsValid(groups, holeLists.size(), totals, ties)) return {};
    const CardMask boardMask = odds::cardsMask(board);
    known |= boardMask;
    std::vector<CardMask> holes;
    for (const auto& h : holeLists) {
        if (h.size() != 2) return {};
        holes.push_back(odds::cardsMask(h));
        known |= holes.back();
    }
    std::vector<Card> remaining;
    for (Card c : shortDeck ? odds::shortDeck : odds::fullDeck)
        if (!(known & odds::cardMask(c))) remaining.push_back(c);
    if (remaining.size() + board.size() < 5) return {};
    std::vector<int32_t> values(holes.size());
    const uint64_t count = forEachCompletion(board.size(), remaining, [&](CardMask added) {
        for (size_t p = 0; p < holes.size(); ++p)
            values[p] = odds::evaluateHand(holes[p] | boardMask | added, shortDeck).value;
        return addPotShares(values, groups, totals, ties, shortDeck);
    });
    if (count == 0) return {};
    return served(std::move(totals), std::move(ties), count);
}

inline Tally twoCardTally(const std::vector<Card>& board, CardMask known, const HoleLists& holeLists,
                          const PlayerGroups& groups, bool shortDeck) {
    return twoCardOutcome(board, known, holeLists, groups, shortDeck).shares;
}

// Omaha with the cache of 52 * 52 * 52 entries per player, indexed by the card triple.
inline Outcome omahaOutcome(size_t holeCount, const std::vector<Card>& board, CardMask known,
                            const HoleLists& holeLists, const PlayerGroups& groups) {
    if (holeLists.empty() || groups.empty()) return {};
    if (board.size() != 0 && board.size() != 3 && board.size() != 4) return {};
    std::vector<std::vector<CardMask>> pairs;
    for (const auto& h : holeLists) {
        if (h.size() != holeCount) return {};
        pairs.emplace_back();
        for (size_t i = 0; i < h.size(); ++i)
            for (size_t j = i + 1; j < h.size(); ++j)
                pairs.back().push_back(odds::cardMask(h[i]) | odds::cardMask(h[j]));
        known |= odds::cardsMask(h);
    }
    ShareTotals totals;
    Ties ties;
    if (!groupsValid(groups, holeLists.size(), totals, ties)) return {};
    known |= odds::cardsMask(board);
    std::vector<Card> remaining;
    for (Card c : odds::fullDeck)
        if (!(known & odds::cardMask(c))) remaining.push_back(c);
    if (remaining.size() + board.size() < 5) return {};

    const size_t players = pairs.size();
    std::vector<std::vector<int32_t>> cache(players, std::vector<int32_t>(52 * 52 * 52, 0));
    std::vector<std::vector<int32_t>> running(11, std::vector<int32_t>(players, 0));
    auto subsetBest = [&](Card p, Card q, Card r, int from, int to) {
        const CardMask three = odds::cardMask(p) | odds::cardMask(q) | odds::cardMask(r);
        for (size_t i = 0; i < players; ++i) {
            int32_t& entry = cache[i][(p * 52 + q) * 52 + r];
            if (entry <= 0) {
                int32_t best = 0;
                for (CardMask pair : pairs[i])
                    best = std::max(best, odds::evaluateHand(pair | three, false).value);
                entry = best;
            }
            running[to][i] = std::max(running[from][i], entry);
        }
    };
    uint64_t count = 0;
    bool ok = true;
    auto share = [&] {
        ++count;
        ok = ok && addPotShares(running[10], groups, totals, ties, false);
    };
    // Sets 5 to 10 of a completed board c0..c4.
    auto lastSets = [&](const Card* c) {
        subsetBest(c[0], c[1], c[4], 4, 5);
        subsetBest(c[0], c[2], c[4], 5, 6);
        subsetBest(c[0], c[3], c[4], 6, 7);
        subsetBest(c[1], c[2], c[4], 7, 8);
        subsetBest(c[1], c[3], c[4], 8, 9);
        subsetBest(c[2], c[3], c[4], 9, 10);
        share();
    };
    auto middleSets = [&](const Card* c) {
        subsetBest(c[0], c[1], c[3], 1, 2);
        subsetBest(c[0], c[2], c[3], 2, 3);
        subsetBest(c[1], c[2], c[3], 3, 4);
    };
    const size_t o = remaining.size();
    Card c[5];
    for (size_t i = 0; i < board.size(); ++i) c[i] = board[i];
    if (board.size() == 3) {
        subsetBest(c[0], c[1], c[2], 0, 1);
        for (size_t i = 0; i + 1 < o; ++i) {
            c[3] = remaining[i];
            middleSets(c);
            for (size_t j = i + 1; j < o; ++j) {
                c[4] = remaining[j];
                lastSets(c);
            }
        }
    } else if (board.size() == 4) {
        subsetBest(c[0], c[1], c[2], 0, 1);
        middleSets(c);
        for (size_t i = 0; i < o; ++i) {
            c[4] = remaining[i];
            lastSets(c);
        }
    } else {
        for (size_t a = 0; a < o; ++a)
            for (size_t b = a + 1; b < o; ++b)
                for (size_t d0 = b + 1; d0 < o; ++d0) {
                    c[0] = remaining[a], c[1] = remaining[b], c[2] = remaining[d0];
                    subsetBest(c[0], c[1], c[2], 0, 1);
                    for (size_t d = d0 + 1; d < o; ++d) {
                        c[3] = remaining[d];
                        middleSets(c);
                        for (size_t e = d + 1; e < o; ++e) {
                            c[4] = remaining[e];
                            lastSets(c);
                        }
                    }
                }
    }
    if (!ok || count == 0) return {};
    return served(std::move(totals), std::move(ties), count);
}

inline Tally omahaTally(size_t holeCount, const std::vector<Card>& board, CardMask known,
                        const HoleLists& holeLists, const PlayerGroups& groups) {
    return omahaOutcome(holeCount, board, known, holeLists, groups).shares;
}

} // namespace reference
