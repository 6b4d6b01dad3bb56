#include "odds/HoldemWinRates.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "odds/BoardRankValues.h"
#include "odds/HandEvaluator.h"
#include "odds/PotShareAccumulators.h"
#include "odds/TwoCardRunouts.h"

namespace odds {

namespace {

constexpr CardMask deckBits = (CardMask{1} << 52) - 1;
constexpr CardMask suitBits = 0x1FFF;

// What every way of visiting the completions needs, after validation.
struct TwoCardDeal {
    const std::vector<Card>& board;
    CardMask boardMask;
    std::vector<CardMask> holes; // each player's hole cards, bits 0..51 only (the evaluator reads no others)
    std::vector<Card> remaining; // unseen cards in deck order
    CardMask unseen;
    const PlayerGroups& playerGroups;
    DeckRule deck; // the deck dealt from, its straights and its ranking
};

// The flop, the turn: every completion in order, each player evaluated; share(values) takes them and
// returns false to stop.
template <class Share> bool visitInOrder(const TwoCardDeal& deal, Share&& share) {
    const std::vector<Card>& r = deal.remaining;
    const size_t o = r.size();
    std::vector<HandValue> values(deal.holes.size());
    auto visit = [&](CardMask completion) {
        for (size_t p = 0; p < values.size(); ++p)
            values[p] = evaluateHand(deal.holes[p] | completion, deal.deck);
        return share(values);
    };
    if (deal.board.size() == 4) {
        for (size_t i = 0; i < o; ++i)
            if (!visit(deal.boardMask | cardMask(r[i]))) return false;
    } else {
        for (size_t i = 0; i < o; ++i)
            for (size_t j = i + 1; j < o; ++j)
                if (!visit(deal.boardMask | cardMask(r[i]) | cardMask(r[j]))) return false;
    }
    return true;
}

// Inserts r into the n ranks of `in` (ascending), giving n + 1 ranks in `out`.
inline void insertRank(const uint8_t* in, int n, uint8_t r, uint8_t* out) {
    int i = 0;
    for (; i < n && in[i] <= r; ++i) out[i] = in[i];
    out[i] = r;
    for (; i < n; ++i) out[i + 1] = in[i];
}

// Calls visit(k, ranks, set) for every set of k = fewest .. 5 of the ranks in `ranks`, with its ranks
// in ascending order and as a mask.
template <class Visit> void forEachRankSet(RankMask ranks, int fewest, Visit&& visit) {
    uint8_t all[13];
    int n = 0;
    for (int r = 0; r < 13; ++r)
        if ((ranks >> r) & 1) all[n++] = uint8_t(r);
    for (int k = fewest; k <= std::min(5, n); ++k) {
        int at[5];
        for (int i = 0; i < k; ++i) at[i] = i;
        for (;;) {
            uint8_t set[5];
            RankMask mask = 0;
            for (int i = 0; i < k; ++i) set[i] = all[at[i]], mask |= 1u << set[i];
            visit(k, set, mask);
            int i = k - 1;
            while (i >= 0 && at[i] == n - k + i) --i;
            if (i < 0) break;
            ++at[i];
            for (int j = i + 1; j < k; ++j) at[j] = at[j - 1] + 1;
        }
    }
}

// What the counting keeps beside each multiset's keys in the table: the number of its boards (at most
// 4^5), and per group the members with the best hand when nobody has a flush (their outcome, 64 bits in
// two integers) and how many of the boards are flush boards counted apart.
struct MultisetExtra {
    static constexpr size_t boardCount = 0, perGroup = 3;
    static constexpr size_t tied(size_t g) { return 1 + perGroup * g; }
    static constexpr size_t flushBoards(size_t g) { return 3 + perGroup * g; }
    static constexpr size_t size(size_t groups) { return 1 + perGroup * groups; }

    static TieCounter::Outcome outcome(const int32_t* extra, size_t g) {
        return TieCounter::Outcome(uint32_t(extra[tied(g)])) |
               TieCounter::Outcome(uint32_t(extra[tied(g) + 1])) << 32;
    }
};

// Flush boards before the flop: five cards hold at most one suit s with three or more cards, and a
// player makes a flush only in that suit, with k cards of it on the board and 5 - k or more in his hand.
// With a flush he holds no full house or four of a kind (of his seven cards, five have distinct ranks
// in s, which leaves too few for both), so his value is that of his cards of s. Such a board is the k
// cards of s (a set S) plus 5 - k cards of other suits, and for a given S those others count only
// through their ranks. For every class (s, S, ranks of the others) in which a flush changes the outcome
// of group g, the class's boards are counted here for g with their true outcome, and recorded against
// the class's rank multiset, whose count for g then leaves them out.
void countFlushBoards(const TwoCardDeal& deal, BoardRankValues& table, TieCounter& counter) {
    const size_t players = deal.holes.size(), groups = counter.groupCount();
    std::array<uint8_t, 13> available{};
    for (Card c : deal.remaining) ++available[c.rank()];
    std::vector<int32_t> flushKeys(players);
    std::vector<uint8_t> suited(players), flushes(players);
    std::vector<int> mostInGroup(groups);
    // Per group, on the boards of S: the best flush, the members who hold it, every member with a flush.
    std::vector<int32_t> flushBest(groups);
    std::vector<TieCounter::Outcome> flushTied(groups), flushers(groups);
    std::vector<size_t> flushGroups; // the groups in which someone has a flush on the boards of S
    flushGroups.reserve(groups);

    // The classes of one S: a slot of their ranks and the number of their boards; those whose five
    // ranks are distinct apart from the others.
    struct Class {
        int slot;
        int32_t ways;
    };
    std::array<Class, 13 * 14 / 2> paired, distinct; // at most one per unordered pair of ranks

    // The boards of the classes for group g. On five distinct ranks nobody without a flush holds more
    // than a straight: the best flushes win. Otherwise, without a flush, the members `tied` have the
    // best hands. When a flusher is among them, every hand without a flush is at most his, which is
    // below his flush: the best flushes win. Otherwise they are the best hands without a flush, and
    // either beat the best flush (the outcome is the multiset's own) or lose to it.
    auto countClasses = [&](size_t g, const Class* pairedEnd, const Class* distinctEnd) {
        const int32_t best = flushBest[g];
        const TieCounter::Outcome flushing = flushers[g];
        int64_t won = 0;
        for (const Class* c = distinct.data(); c != distinctEnd; ++c) {
            table.extra(table.multisetOf(c->slot))[MultisetExtra::flushBoards(g)] += c->ways;
            won += c->ways;
        }
        for (const Class* c = paired.data(); c != pairedEnd; ++c) {
            const int m = table.multisetOf(c->slot);
            int32_t* extra = table.extra(m);
            const TieCounter::Outcome tied = MultisetExtra::outcome(extra, g);
            const int32_t other = table.multisetKeys(m)[counter.member(g, size_t(std::countr_zero(tied)))];
            if (!(tied & flushing) && other == best) { // a flush equal to a hand without one: never seen
                extra[MultisetExtra::flushBoards(g)] += c->ways;
                counter.add(g, tied | flushTied[g], c->ways);
                continue;
            }
            const int32_t lost = (tied & flushing) || other < best ? c->ways : 0;
            extra[MultisetExtra::flushBoards(g)] += lost;
            won += lost;
        }
        if (won != 0) counter.add(g, flushTied[g], won);
    };

    for (int s = 0; s < 4; ++s) {
        const RankMask suitRanks = RankMask(deal.unseen >> (13 * s)) & suitBits;
        for (size_t p = 0; p < players; ++p)
            suited[p] = uint8_t(std::popcount((deal.holes[p] >> (13 * s)) & suitBits));
        int fewest = 6; // the fewest cards of s on a board that make a flush for a member of any group
        for (size_t g = 0; g < groups; ++g) {
            mostInGroup[g] = 0;
            for (size_t j = 0; j < counter.groupSize(g); ++j)
                mostInGroup[g] = std::max<int>(mostInGroup[g], suited[size_t(counter.member(g, j))]);
            fewest = std::min(fewest, std::max(3, 5 - mostInGroup[g]));
        }
        std::array<int32_t, 13> others{}; // unseen cards of each rank in the other suits
        for (int r = 0; r < 13; ++r) others[r] = available[r] - int32_t((suitRanks >> r) & 1);

        forEachRankSet(suitRanks, fewest, [&](int k, const uint8_t* setRanks, RankMask set) {
            const CardMask setCards = CardMask(set) << (13 * s);
            for (size_t p = 0; p < players; ++p) {
                flushes[p] = suited[p] + k >= 5;
                if (flushes[p]) {
                    const CardMask inSuit = deal.holes[p] & (suitBits << (13 * s));
                    flushKeys[p] = orderKey(evaluateHand(inSuit | setCards, deal.deck), deal.deck);
                }
            }
            flushGroups.clear();
            for (size_t g = 0; g < groups; ++g) {
                if (mostInGroup[g] + k < 5) continue;
                int32_t best = 0;
                TieCounter::Outcome tied = 0, any = 0;
                for (size_t j = 0; j < counter.groupSize(g); ++j) {
                    const size_t p = size_t(counter.member(g, j));
                    if (!flushes[p]) continue;
                    any |= TieCounter::Outcome{1} << j;
                    if (flushKeys[p] < best) continue;
                    if (flushKeys[p] > best) best = flushKeys[p], tied = 0;
                    tied |= TieCounter::Outcome{1} << j;
                }
                flushBest[g] = best, flushTied[g] = tied, flushers[g] = any;
                flushGroups.push_back(g);
            }

            // Slots read the ranks as four plus one, the one being the last card of another suit.
            Class* pairedEnd = paired.data();
            Class* distinctEnd = distinct.data();
            auto add = [&](int slot, int32_t ways, bool pair) {
                *(pair ? pairedEnd++ : distinctEnd++) = {slot, ways};
            };
            if (k == 5) {
                add(BoardRankValues::slotOf(setRanks), 1, false);
            } else if (k == 4) {
                const int base = BoardRankValues::index4(setRanks) * 13;
                for (int q = 0; q < 13; ++q)
                    if (others[q] > 0) add(base + q, others[q], (set >> q) & 1);
            } else {
                for (int q1 = 0; q1 < 13; ++q1) {
                    if (others[q1] == 0) continue;
                    uint8_t four[4];
                    insertRank(setRanks, 3, uint8_t(q1), four);
                    const int base = BoardRankValues::index4(four) * 13;
                    if (others[q1] >= 2) add(base + q1, others[q1] * (others[q1] - 1) / 2, true);
                    for (int q2 = q1 + 1; q2 < 13; ++q2)
                        if (others[q2] > 0)
                            add(base + q2, others[q1] * others[q2], ((set >> q1) | (set >> q2)) & 1);
                }
            }
            for (size_t g : flushGroups) countClasses(g, pairedEnd, distinctEnd);
        });
    }
}

// Before the flop, counted by board classes: every rank multiset counts its boards with the outcome of
// the players' values from the table, less its flush boards, which are counted class by class.
void countPreflop(const TwoCardDeal& deal, TieCounter& counter) {
    const size_t groups = counter.groupCount();
    BoardRankValues table(deal.holes, deal.unseen, deal.deck, MultisetExtra::size(groups));
    std::vector<uint16_t> multisets; // those the unseen cards can form
    multisets.reserve(BoardRankValues::multisetCount);
    table.build([&](int m, const int32_t* keys, int64_t ways, const uint8_t*) {
        multisets.push_back(uint16_t(m));
        int32_t* extra = table.extra(m);
        extra[MultisetExtra::boardCount] = int32_t(ways);
        for (size_t g = 0; g < groups; ++g) {
            const TieCounter::Outcome tied = counter.outcome(g, keys);
            extra[MultisetExtra::tied(g)] = int32_t(uint32_t(tied));
            extra[MultisetExtra::tied(g) + 1] = int32_t(uint32_t(tied >> 32));
            extra[MultisetExtra::flushBoards(g)] = 0;
        }
    });
    countFlushBoards(deal, table, counter);
    for (const int m : multisets) {
        const int32_t* extra = table.extra(m);
        for (size_t g = 0; g < groups; ++g) {
            const int32_t ways = extra[MultisetExtra::boardCount] - extra[MultisetExtra::flushBoards(g)];
            if (ways != 0) counter.add(g, MultisetExtra::outcome(extra, g), ways);
        }
    }
}

// Before the flop, any groups: every completion in order, as the shares of larger groups need.
// Unless the board holds three or more cards of a suit and some hand enough more of it for a flush,
// every player's value is the rank table's, so the judgement of each group is the same for all boards
// of that rank multiset: it is made once per table slot and kept. On the other boards the players are
// valued one by one (a flush by evaluating his hand) and judged afresh. Either way each completion
// adds exactly the shares the share step would, in the same order.
ShareTotals visitPreflopInOrder(const TwoCardDeal& deal) {
    BoardRankValues table(deal.holes, deal.unseen, deal.deck);
    table.build([](int, const int32_t*, int64_t, const uint8_t*) {});
    PotShareFold fold(deal.playerGroups);
    const size_t groups = fold.groupCount();
    std::vector<PotShareFold::Outcome> outcomes(
        fold.outcomesFit() ? size_t(BoardRankValues::multisetCount) * groups : 0, 0);
    auto shareRankBoard = [&](int slot) {
        const int m = table.multisetOf(slot);
        if (outcomes.empty()) return fold.add(table.multisetKeys(m));
        PotShareFold::Outcome* o = &outcomes[size_t(m) * groups];
        if (o[0] == 0) // not judged yet; a judged group has at least one tied member
            for (size_t g = 0; g < groups; ++g) o[g] = fold.outcome(g, table.multisetKeys(m));
        for (size_t g = 0; g < groups; ++g) fold.apply(g, o[g]);
    };

    const size_t players = deal.holes.size();
    const int o = int(deal.remaining.size());
    std::vector<uint8_t> rank(o);
    std::vector<uint32_t> suitNibble(o); // 1 in the 4-bit counter of the card's suit
    std::vector<CardMask> bit(o);
    for (int i = 0; i < o; ++i) {
        const Card c = deal.remaining[i];
        rank[i] = c.rank();
        suitNibble[i] = 1u << (4 * c.suit());
        bit[i] = cardMask(c);
    }
    std::vector<std::array<uint8_t, 4>> suitedInHand(players);
    std::array<int, 4> mostSuitedInHand{};
    for (size_t p = 0; p < players; ++p)
        for (int s = 0; s < 4; ++s) {
            suitedInHand[p][s] = uint8_t(std::popcount((deal.holes[p] >> (13 * s)) & suitBits));
            mostSuitedInHand[s] = std::max<int>(mostSuitedInHand[s], suitedInHand[p][s]);
        }
    std::vector<int32_t> keys(players);

    uint8_t r1[1], r2[2], r3[3], r4[4];
    for (int a = 0; a < o; ++a) {
        r1[0] = rank[a];
        for (int b = a + 1; b < o; ++b) {
            insertRank(r1, 1, rank[b], r2);
            for (int c = b + 1; c < o; ++c) {
                insertRank(r2, 2, rank[c], r3);
                for (int d = c + 1; d < o; ++d) {
                    insertRank(r3, 3, rank[d], r4);
                    const int base = BoardRankValues::index4(r4) * 13;
                    const CardMask cards4 = bit[a] | bit[b] | bit[c] | bit[d];
                    const uint32_t suits4 = suitNibble[a] + suitNibble[b] + suitNibble[c] + suitNibble[d];
                    for (int e = d + 1; e < o; ++e) {
                        const int slot = base + rank[e];
                        const uint32_t suits = suits4 + suitNibble[e];
                        const uint32_t threeOrMore = (suits + 0x5555) & 0x8888; // counter + 5 reaches 8
                        const int s = std::countr_zero(threeOrMore | 0x10000) >> 2;
                        const int onBoard = (suits >> (4 * s)) & 15;
                        if (threeOrMore == 0 || mostSuitedInHand[s] + onBoard < 5) {
                            shareRankBoard(slot);
                            continue;
                        }
                        const int32_t* noFlush = table.keys(slot);
                        const CardMask completion = cards4 | bit[e];
                        for (size_t p = 0; p < players; ++p)
                            keys[p] =
                                suitedInHand[p][s] + onBoard >= 5
                                    ? orderKey(evaluateHand(deal.holes[p] | completion, deal.deck), deal.deck)
                                    : noFlush[p];
                        fold.add(keys.data());
                    }
                }
            }
        }
    }
    return fold.totals(deal.playerGroups);
}

// Checks the request and deals it: false when it is refused.
bool dealRequest(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                 const PlayerGroups& playerGroups, TwoCardDeal& deal) {
    if (holeLists.empty() || playerGroups.empty()) return false;
    if (board.size() != 0 && board.size() != 3 && board.size() != 4) return false;
    if (!validGroups(playerGroups, holeLists.size())) return false;

    CardMask known = knownMask | deal.boardMask;
    deal.holes.reserve(holeLists.size());
    for (const std::vector<Card>& hole : holeLists) {
        if (hole.size() != 2) return false;
        const CardMask h = cardsMask(hole);
        known |= h;
        deal.holes.push_back(h & deckBits);
    }
    deal.remaining.reserve(deckOf(deal.deck).size());
    for (Card c : deckOf(deal.deck))
        if (!(known & cardMask(c))) deal.remaining.push_back(c);
    deal.unseen = cardsMask(deal.remaining);
    return deal.remaining.size() + board.size() >= 5;
}

uint64_t completionsOf(const TwoCardDeal& deal) {
    return completionCount(deal.board.size(), uint32_t(deal.remaining.size()));
}

// The share totals the completions reach when shared one by one, in order; not served when the share
// step refuses.
ShareTally sumInOrder(const TwoCardDeal& deal) {
    ShareTally tally;
    if (deal.board.empty()) {
        tally.totals = visitPreflopInOrder(deal);
    } else {
        makeShareTotals(deal.playerGroups, deal.holes.size(), tally.totals);
        if (!visitInOrder(deal, [&](const std::vector<HandValue>& values) {
                return addPotShares(values, deal.playerGroups, tally.totals, deal.deck);
            }))
            return {};
    }
    tally.completions = completionsOf(deal);
    tally.served = true;
    return tally;
}

// How the completions fall, counted by board classes. For groups that TieCounter serves.
void countTies(const TwoCardDeal& deal, TieCounter& counter) {
    if (deal.board.empty())
        countPreflop(deal, counter);
    else
        countTwoCardRunouts(deal.boardMask, deal.holes, deal.unseen, int(5 - deal.board.size()), deal.deck,
                            counter);
}

// The rates from the counts where they settle them, else from the shares summed in order.
GroupRates twoCardWinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                           const PlayerGroups& playerGroups, DeckRule deck) {
    TwoCardDeal deal{board, cardsMask(board), {}, {}, 0, playerGroups, deck};
    if (!dealRequest(board, knownMask, holeLists, playerGroups, deal)) return {};
    if (TieCounter::serves(playerGroups)) {
        TieCounter counter(playerGroups);
        countTies(deal, counter);
        if (std::optional<GroupRates> rates = counter.countedRates(completionsOf(deal))) return *rates;
    }
    return winRates(sumInOrder(deal));
}

} // namespace

GroupRates holdemWinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                          const PlayerGroups& playerGroups) {
    return twoCardWinRates(board, knownMask, holeLists, playerGroups, DeckRule::standard);
}

GroupRates shortDeckWinRates(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                             const PlayerGroups& playerGroups) {
    return twoCardWinRates(board, knownMask, holeLists, playerGroups, DeckRule::shortDeck);
}

ShareTally twoCardShareTally(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                             const PlayerGroups& playerGroups, DeckRule deck) {
    TwoCardDeal deal{board, cardsMask(board), {}, {}, 0, playerGroups, deck};
    if (!dealRequest(board, knownMask, holeLists, playerGroups, deal)) return {};
    return sumInOrder(deal);
}

TieTally twoCardTieTally(const std::vector<Card>& board, CardMask knownMask, const HoleLists& holeLists,
                         const PlayerGroups& playerGroups, DeckRule deck) {
    TwoCardDeal deal{board, cardsMask(board), {}, {}, 0, playerGroups, deck};
    if (!dealRequest(board, knownMask, holeLists, playerGroups, deal)) return {};
    if (!TieCounter::serves(playerGroups)) return {};
    TieCounter counter(playerGroups);
    countTies(deal, counter);
    return counter.tally(completionsOf(deal));
}

} // namespace odds
