#include "odds/OmahaWinRates.h"

#include <algorithm>
#include <array>
#include <optional>

#include "odds/OmahaRunouts.h"
#include "odds/PotShareAccumulators.h"

namespace odds {

namespace {

GroupRates omahaWrapper(size_t holeCount, const std::vector<Card>& board, CardMask knownMask,
                        const HoleLists& holeLists, const PlayerGroups& playerGroups) {
    if (holeLists.empty() || playerGroups.empty()) return {};
    if (board.size() != 0 && board.size() != 3 && board.size() != 4) return {};
    std::vector<HolePairMasks> pairs;
    pairs.reserve(holeLists.size());
    CardMask known = knownMask;
    for (const std::vector<Card>& hole : holeLists) {
        if (hole.size() != holeCount) return {};
        pairs.push_back(makeHolePairMasks(hole));
        known |= cardsMask(hole);
    }
    return omahaWinRates(board, known, pairs, playerGroups);
}

// The flop and the turn: the completed boards in order, the running maxima R0..R10 folded set by set as
// the cards they depend on change; share(values) takes every player's value on each board and returns
// false to stop. Positions 0..b-1 of the cache's card list are the board, b.. the unseen cards.
template <class Share>
bool visitInOrder(size_t boardSize, const std::vector<HolePairMasks>& pairs, OmahaSubsetCache& cache,
                  Share&& share) {
    std::vector<std::vector<HandValue>> running(11, std::vector<HandValue>(pairs.size()));
    auto set = [&](int i, int j, int k, int to) {
        omahaSubsetBest(i, j, k, pairs, cache, running[to - 1], running[to]);
    };
    const int n = int(cache.cardCount());
    if (boardSize == 3) {
        set(0, 1, 2, 1);
        for (int x = 3; x < n - 1; ++x) {
            set(0, 1, x, 2), set(0, 2, x, 3), set(1, 2, x, 4);
            for (int y = x + 1; y < n; ++y) {
                set(0, 1, y, 5), set(0, 2, y, 6), set(0, x, y, 7), set(1, 2, y, 8), set(1, x, y, 9),
                    set(2, x, y, 10);
                if (!share(running[10])) return false;
            }
        }
    } else {
        set(0, 1, 2, 1), set(0, 1, 3, 2), set(0, 2, 3, 3), set(1, 2, 3, 4);
        for (int x = 4; x < n; ++x) {
            set(0, 1, x, 5), set(0, 2, x, 6), set(0, 3, x, 7), set(1, 2, x, 8), set(1, 3, x, 9),
                set(2, 3, x, 10);
            if (!share(running[10])) return false;
        }
    }
    return true;
}

// The larger of two values, taken by value so that the loops using it vectorise.
inline int32_t larger(int32_t p, int32_t q) {
    return p > q ? p : q;
}

// Lane l of z: an entry of a vector, or the one value for all lanes.
inline int32_t lane(const int32_t* z, int l) {
    return z[l];
}
inline int32_t lane(int32_t z, int) {
    return z;
}

// One vector of lanes: out = the largest of x, y and z, entry by entry. The output never overlaps the
// inputs, which lets the compiler keep the whole vector in registers.
template <int lanes, class Z>
inline void maxLanes(int32_t* __restrict out, const int32_t* __restrict x, const int32_t* __restrict y, Z z) {
    for (int l = 0; l < lanes; ++l) out[l] = larger(larger(x[l], y[l]), lane(z, l));
}

// How many entries the sweep below hands to its sink at most, per player, for n cards: the (d, e)
// boards of any (a, b, c), and the slack of a vector.
size_t sweepStride(size_t n) {
    return n * (n - 1) / 2 + OmahaSubsetCache::rowSlack;
}

// The empty board: boards a < b < c < d < e of the unseen cards, e innermost, for every (a, b, c) the
// players' values of all its boards (d, e) handed to the sink at once, in the order of the boards.
// With the cache full, a board's value is the largest over its ten sets, taken in three parts:
// - (a, d, e), (b, d, e), (c, d, e): over the boards of (a, b, c), these are the rows (a, d), (b, d)
//   and (c, d) for d = c + 1 .. in turn, which lie one after the other in the cache: three runs of
//   the length of the batch, maximised entry by entry in one stretch;
// - (a, b, e), (a, c, e), (b, c, e): a maximum per e, over the rows (a, b), (a, c), (b, c), kept for
//   the batch;
// - (a, b, c), (a, b, d), (a, c, d), (b, c, d): one value per d.
// The last two are added board row by board row (d). Runs and rows are swept in whole vectors of
// `lanes` entries (the cache can be read that far past any row): what lands past the end is
// overwritten by the next row or lies past the boards handed to the sink.
template <class Sink> void sweepEmptyBoard(OmahaSubsetCache& cache, size_t players, Sink& sink) {
    constexpr int lanes = int(OmahaSubsetCache::rowSlack);
    const int n = int(cache.cardCount());
    const size_t stride = sweepStride(size_t(n));
    std::vector<int32_t> abc(players * (n + lanes)), values(players * stride), runs(stride);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int c = b + 1; c < n - 2; ++c) {
                const size_t boards = size_t(n - 1 - c) * size_t(n - 2 - c) / 2;
                for (size_t p = 0; p < players; ++p) {
                    const int32_t* ab = cache.row(p, a, b);
                    const int32_t* ac = cache.row(p, a, c);
                    const int32_t* bc = cache.row(p, b, c);
                    int32_t* m = &abc[p * (n + lanes)];
                    for (int e = c + 1; e < n; e += lanes) maxLanes<lanes>(m + e, ab + e, ac + e, bc + e);

                    const int32_t* ad = cache.row(p, a, c + 1) + (c + 2);
                    const int32_t* bd = cache.row(p, b, c + 1) + (c + 2);
                    const int32_t* cd = cache.row(p, c, c + 1) + (c + 2);
                    int32_t* run = runs.data();
                    for (size_t i = 0; i < boards; i += lanes)
                        maxLanes<lanes>(run + i, ad + i, bd + i, cd + i);

                    int32_t* v = &values[p * stride];
                    for (int d = c + 1; d < n - 1; ++d) {
                        const int32_t upToD = std::max(ab[c], m[d]); // sets 1 to 4
                        const int length = n - 1 - d;
                        for (int e = 0; e < length; e += lanes)
                            maxLanes<lanes>(v + e, run + e, m + d + 1 + e, upToD);
                        v += length, run += length;
                    }
                }
                sink(values.data(), stride, boards);
            }
}

// Per group, how many of the boards each member wins alone or shares with t - 1 others.
struct CountingSink {
    TieCounter& counter;
    std::vector<int32_t> best, tied; // per board: the group's best value, how many members reach it

    CountingSink(TieCounter& counter, size_t stride) : counter(counter), best(stride), tied(stride) {}

    void operator()(const int32_t* values, size_t stride, size_t boards) {
        for (size_t g = 0; g < counter.groupCount(); ++g) {
            const size_t n = counter.groupSize(g);
            auto member = [&](size_t j) { return values + size_t(counter.member(g, j)) * stride; };
            if (n == 1) {
                counter.addTies(g, 0, 1, int64_t(boards));
            } else if (n == 2) {
                const int32_t* x = member(0);
                const int32_t* y = member(1);
                int32_t ahead = 0, behind = 0;
                for (size_t i = 0; i < boards; ++i) {
                    ahead += x[i] > y[i];
                    behind += x[i] < y[i];
                }
                const int64_t level = int64_t(boards) - ahead - behind;
                counter.addTies(g, 0, 1, ahead), counter.addTies(g, 0, 2, level);
                counter.addTies(g, 1, 1, behind), counter.addTies(g, 1, 2, level);
            } else {
                countGroup(g, n, member, boards);
            }
        }
    }

    template <class Member> void countGroup(size_t g, size_t n, Member& member, size_t boards) {
        switch (n) {
        case 3:
            return countGroupOf<3>(g, member, boards);
        case 4:
            return countGroupOf<4>(g, member, boards);
        case 5:
            return countGroupOf<5>(g, member, boards);
        case 6:
            return countGroupOf<6>(g, member, boards);
        case 7:
            return countGroupOf<7>(g, member, boards);
        case 8:
            return countGroupOf<8>(g, member, boards);
        default:
            break;
        }
        int32_t* __restrict top = best.data();
        int32_t* __restrict many = tied.data();
        std::fill_n(top, boards, 0);
        std::fill_n(many, boards, 0);
        for (size_t j = 0; j < n; ++j) {
            const int32_t* __restrict v = member(j);
            for (size_t i = 0; i < boards; ++i) top[i] = std::max(top[i], v[i]);
        }
        for (size_t j = 0; j < n; ++j) {
            const int32_t* __restrict v = member(j);
            for (size_t i = 0; i < boards; ++i) many[i] += v[i] == top[i];
        }
        int32_t most = 0;
        for (size_t i = 0; i < boards; ++i) most = std::max(most, many[i]);
        for (size_t j = 0; j < n; ++j) {
            const int32_t* __restrict v = member(j);
            for (int32_t t = 1; t <= most; ++t) {
                int32_t c = 0;
                for (size_t i = 0; i < boards; ++i) c += (v[i] == top[i]) & (many[i] == t);
                if (c != 0) counter.addTies(g, j, size_t(t), c);
            }
        }
    }

    // The same for a group of n members known when compiling.
    template <size_t n, class Member> void countGroupOf(size_t g, Member& member, size_t boards) {
        std::array<const int32_t*, n> v;
        for (size_t j = 0; j < n; ++j) v[j] = member(j);
        if constexpr (n == 3) {
            // One pass: every member's boards with the best value (level) and alone at it (ahead),
            // and the boards all three share; the boards he shares with one other are the rest.
            const int32_t* __restrict x = v[0];
            const int32_t* __restrict y = v[1];
            const int32_t* __restrict z = v[2];
            int32_t level0 = 0, level1 = 0, level2 = 0, ahead0 = 0, ahead1 = 0, ahead2 = 0, all = 0;
            for (size_t i = 0; i < boards; ++i) {
                // Comparisons as 0 or -1, which the compiler keeps in vector lanes.
                const int32_t top = larger(larger(x[i], y[i]), z[i]);
                const int32_t e0 = -int32_t(x[i] == top), e1 = -int32_t(y[i] == top),
                              e2 = -int32_t(z[i] == top);
                const int32_t many = e0 + e1 + e2, one = -int32_t(many == -1);
                level0 -= e0, level1 -= e1, level2 -= e2;
                ahead0 -= e0 & one, ahead1 -= e1 & one, ahead2 -= e2 & one;
                all -= -int32_t(many == -3);
            }
            const int32_t level[3] = {level0, level1, level2}, ahead[3] = {ahead0, ahead1, ahead2};
            for (size_t j = 0; j < 3; ++j) {
                counter.addTies(g, j, 1, ahead[j]);
                counter.addTies(g, j, 2, level[j] - ahead[j] - all);
                counter.addTies(g, j, 3, all);
            }
            return;
        }
        // One pass finds each board's best value and how many reach it, then one pass per member
        // counts his boards of every tie size at once.
        int32_t* __restrict top = best.data();
        int32_t* __restrict many = tied.data();
        for (size_t i = 0; i < boards; ++i) {
            int32_t t = 0, k = 0;
            for (size_t j = 0; j < n; ++j) {
                const int32_t x = v[j][i];
                k = x > t ? 1 : k + (x == t);
                t = x > t ? x : t;
            }
            top[i] = t, many[i] = k;
        }
        for (size_t j = 0; j < n; ++j) {
            const int32_t* __restrict x = v[j];
            std::array<int32_t, n> c{};
            for (size_t i = 0; i < boards; ++i) {
                const int32_t mine = x[i] == top[i] ? many[i] : 0;
                for (size_t t = 0; t < n; ++t) c[t] += mine == int32_t(t + 1);
            }
            for (size_t t = 0; t < n; ++t)
                if (c[t] != 0) counter.addTies(g, j, t + 1, c[t]);
        }
    }
};

// Any groups: the boards shared one by one, in order.
struct FoldingSink {
    PotShareFold& fold;
    std::vector<int32_t> keys;

    void operator()(const int32_t* values, size_t stride, size_t boards) {
        for (size_t i = 0; i < boards; ++i) {
            for (size_t p = 0; p < keys.size(); ++p) keys[p] = values[p * stride + i];
            fold.add(keys.data());
        }
    }
};

// A checked request: the board and the unseen cards, the completions' count, and the cache over them
// once a way of visiting needs it.
struct OmahaDeal {
    const std::vector<Card>& board;
    const std::vector<HolePairMasks>& pairs;
    const PlayerGroups& playerGroups;
    std::vector<Card> cards; // the board, then the unseen cards in deck order
    CardMask unseen;
    uint64_t completions;
    std::optional<OmahaSubsetCache> cache;
    bool filled = false; // every entry of the cache computed (the empty board)

    OmahaSubsetCache& subsetCache() {
        if (!cache) cache.emplace(cards, pairs.size());
        return *cache;
    }
    // The cache with every entry computed, for the empty board.
    OmahaSubsetCache& filledCache() {
        if (!filled) subsetCache().fill(pairs), filled = true;
        return *cache;
    }
};

// Checks the request and deals it: nothing when it is refused.
std::optional<OmahaDeal> dealRequest(const std::vector<Card>& board, CardMask knownMask,
                                     const std::vector<HolePairMasks>& holePairMasks,
                                     const PlayerGroups& playerGroups) {
    // Without a group there is nothing to share: the result would hold no list, so refuse at once.
    if (playerGroups.empty()) return std::nullopt;
    if (board.size() != 0 && board.size() != 3 && board.size() != 4) return std::nullopt;
    if (!validGroups(playerGroups, holePairMasks.size())) return std::nullopt;

    const CardMask known = knownMask | cardsMask(board);
    std::vector<Card> cards(board); // the board, then the unseen cards in deck order
    cards.reserve(board.size() + fullDeck.size());
    CardMask unseen = 0;
    for (Card c : fullDeck)
        if (!(known & cardMask(c))) cards.push_back(c), unseen |= cardMask(c);
    const uint32_t o = uint32_t(cards.size() - board.size());
    if (o + board.size() < 5) return std::nullopt;
    return OmahaDeal{
        board,       holePairMasks, playerGroups, std::move(cards), unseen, completionCount(board.size(), o),
        std::nullopt};
}

// The share totals the completed boards reach when shared one by one, in order; not served when the
// share step refuses.
ShareTally sumInOrder(OmahaDeal& deal) {
    ShareTally tally;
    if (!deal.board.empty()) {
        makeShareTotals(deal.playerGroups, deal.pairs.size(), tally.totals);
        if (!visitInOrder(
                deal.board.size(), deal.pairs, deal.subsetCache(), [&](const std::vector<HandValue>& values) {
                    return addPotShares(values, deal.playerGroups, tally.totals, DeckRule::standard);
                }))
            return {};
    } else {
        PotShareFold fold(deal.playerGroups);
        FoldingSink sink{fold, std::vector<int32_t>(deal.pairs.size())};
        sweepEmptyBoard(deal.filledCache(), deal.pairs.size(), sink);
        tally.totals = fold.totals(deal.playerGroups);
    }
    tally.completions = deal.completions;
    tally.served = true;
    return tally;
}

// How the completed boards fall, counted: on the flop and the turn by classes of completions, before
// the flop batch by batch from the filled cache. For groups that TieCounter serves.
void countTies(OmahaDeal& deal, TieCounter& counter) {
    if (!deal.board.empty()) {
        countOmahaRunouts(deal.board, deal.pairs, deal.unseen, counter);
    } else {
        CountingSink sink(counter, sweepStride(deal.cards.size()));
        sweepEmptyBoard(deal.filledCache(), deal.pairs.size(), sink);
    }
}

} // namespace

void omahaSubsetBest(int i, int j, int k, const std::vector<HolePairMasks>& holePairMasks,
                     OmahaSubsetCache& cache, const std::vector<HandValue>& in, std::vector<HandValue>& out) {
    for (size_t p = 0; p < holePairMasks.size(); ++p)
        out[p] = HandValue(std::max(in[p].value, cache.best(p, i, j, k, holePairMasks[p])));
}

ShareTally omahaShareTally(const std::vector<Card>& board, CardMask knownMask,
                           const std::vector<HolePairMasks>& holePairMasks,
                           const PlayerGroups& playerGroups) {
    std::optional<OmahaDeal> deal = dealRequest(board, knownMask, holePairMasks, playerGroups);
    if (!deal) return {};
    return sumInOrder(*deal);
}

TieTally omahaTieTally(const std::vector<Card>& board, CardMask knownMask,
                       const std::vector<HolePairMasks>& holePairMasks, const PlayerGroups& playerGroups) {
    std::optional<OmahaDeal> deal = dealRequest(board, knownMask, holePairMasks, playerGroups);
    if (!deal || !TieCounter::serves(playerGroups)) return {};
    TieCounter counter(playerGroups);
    countTies(*deal, counter);
    return counter.tally(deal->completions);
}

GroupRates omahaWinRates(const std::vector<Card>& board, CardMask knownMask,
                         const std::vector<HolePairMasks>& holePairMasks, const PlayerGroups& playerGroups) {
    std::optional<OmahaDeal> deal = dealRequest(board, knownMask, holePairMasks, playerGroups);
    if (!deal) return {};
    // The rates from the counts where they settle them, else from the shares summed in order.
    if (TieCounter::serves(playerGroups)) {
        TieCounter counter(playerGroups);
        countTies(*deal, counter);
        if (std::optional<GroupRates> rates = counter.countedRates(deal->completions)) return *rates;
    }
    return winRates(sumInOrder(*deal));
}

GroupRates omaha4WinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                          const PlayerGroups& playerGroups) {
    return omahaWrapper(4, board, knownMask, holeLists, playerGroups);
}

GroupRates omaha5WinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                          const PlayerGroups& playerGroups) {
    return omahaWrapper(5, board, knownMask, holeLists, playerGroups);
}

GroupRates omaha6WinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                          const PlayerGroups& playerGroups) {
    return omahaWrapper(6, board, knownMask, holeLists, playerGroups);
}

} // namespace odds
