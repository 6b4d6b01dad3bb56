// Every player's value on every five-card board that gives him no flush, looked up by the board's ranks.
//
// Without a flush suit, evaluateHand reads a hand only through how many cards of each rank it holds
// (ranks held, held twice or four times, at least three times, four times, and the card count). A
// player's hole cards are fixed and never on the board, so on a board that gives him no flush his value
// is a function of the board's rank multiset alone. The table holds that value, as an order key, for
// every multiset the unseen cards can form, computed once per multiset from the rank counts of board
// and hand together, as evaluateHand does when there is no flush.
//
// A multiset's keys are stored side by side for all players, under its number (its position among all
// multisets of five ranks). A multiset is also addressed as four ranks plus one: slot = index4(four
// ranks) * 13 + rank, index4 being the position of the sorted four ranks among the multisets of four
// ranks (1,820 of them); a constant table leads from every slot to the multiset's number, so that
// enumerations that add the fifth card innermost find the keys of a board from the slot.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "odds/Card.h"
#include "odds/DeckRule.h"

namespace odds {

class BoardRankValues {
  public:
    // Multisets of five of the 13 ranks, numbered by the combinatorial number system: C(17, 5) numbers,
    // of which 13 (five cards of one rank) never occur.
    static constexpr int multisetCount = 6188;
    static constexpr int slotCount = 1820 * 13;

    // holeMasks: every player's hole cards (at most two ranks each); unseen: the cards a board can be
    // dealt from; extra: how many integers the caller keeps beside each multiset's keys (set by the
    // caller: only the rows of the multisets build visits are ever written).
    BoardRankValues(const std::vector<CardMask>& holeMasks, CardMask unseen, DeckRule deck, size_t extra = 0);

    // Fills the table: visits every rank multiset of five that the unseen cards can form and calls
    // onMultiset(m, keys, ways, ranks) with the multiset's number, the players' order keys, the number
    // of boards with these ranks and the five ranks in ascending order.
    template <class OnMultiset> void build(OnMultiset&& onMultiset);

    // Position of four ranks given in ascending order among the multisets of four ranks.
    static constexpr int index4(const uint8_t* sortedRanks) {
        return binomial[sortedRanks[0]][1] + binomial[sortedRanks[1] + 1][2] +
               binomial[sortedRanks[2] + 2][3] + binomial[sortedRanks[3] + 3][4];
    }
    // The number of five ranks given in ascending order.
    static constexpr int index5(const uint8_t* sortedRanks) {
        return index4(sortedRanks) + binomial[sortedRanks[4] + 4][5];
    }
    // The slot of five ranks given in ascending order.
    static constexpr int slotOf(const uint8_t* sortedRanks) {
        return index4(sortedRanks) * 13 + sortedRanks[4];
    }
    // The number of the multiset a slot reads.
    static int multisetOf(int slot) { return slotMultisets[size_t(slot)]; }

    // The players' order keys on boards of multiset m, or of this slot (for multisets the unseen cards
    // can form).
    const int32_t* multisetKeys(int m) const { return &rows_[size_t(m) * rowSize_]; }
    const int32_t* keys(int slot) const { return multisetKeys(multisetOf(slot)); }
    // The caller's integers beside multiset m's keys.
    int32_t* extra(int m) { return &rows_[size_t(m) * rowSize_ + players_]; }
    const int32_t* extra(int m) const { return &rows_[size_t(m) * rowSize_ + players_]; }

    // binomial[n][k] = C(n, k) for n <= 16, k <= 5.
    static constexpr std::array<std::array<int32_t, 6>, 17> binomial = [] {
        std::array<std::array<int32_t, 6>, 17> c{};
        for (int n = 0; n <= 16; ++n) {
            c[n][0] = 1;
            for (int k = 1; k <= 5; ++k) c[n][k] = n == 0 ? 0 : c[n - 1][k - 1] + c[n - 1][k];
        }
        return c;
    }();

  private:
    // The ranks a hand holds twice or four times (pairs), at least three times (trips) and four times
    // (quads), in one word: bits 0-12, 16-28 and 32-44.
    using RankSets = uint64_t;
    static constexpr RankSets rankSets(int cards, RankMask bit) {
        return RankSets(cards == 2 || cards == 4 ? bit : 0) | RankSets(cards >= 3 ? bit : 0) << 16 |
               RankSets(cards == 4 ? bit : 0) << 32;
    }

    // The multiset being visited, level by level: its number so far, its cards per rank so far in
    // 4-bit fields, the ranks it holds and its rank sets.
    struct Partial {
        int index;
        uint64_t counts;
        RankMask ranks;
        RankSets sets;
    };

    // A player's hole ranks (at most two, r1 and r2, r2 = r1 for a single rank): what his cards change
    // in the rank sets of a board holding b cards of r1 and c of r2 is change1[b] ^ change2[c].
    struct HoleRanks {
        int shift1, shift2; // 4 * r1, 4 * r2
        RankMask ranks;
        int cards;
        std::array<RankSets, 5> change1, change2;
    };

    // Level `level` of the visit: the level-th rank of the multiset in ascending order, from `from` on;
    // `run` cards of the rank before it so far, `base` the boards of the ranks before that rank, `ways`
    // those of all ranks before.
    template <int level, class OnMultiset>
    void visit(int from, int run, int64_t base, int64_t ways, Partial partial, OnMultiset& onMultiset);

    // Values the multiset for every player, into its row.
    void valueMultiset(const Partial& multiset);

    // The number of the multiset of every slot: constant data.
    static const std::array<uint16_t, slotCount> slotMultisets;

    size_t players_;
    size_t rowSize_;                       // players_ keys, then the caller's integers
    DeckRule deck_;                        // its straights and its ranking
    std::array<uint8_t, 13> available_{};  // unseen cards of each rank
    std::vector<HoleRanks> holeRanks_;     // every player's
    std::unique_ptr<int32_t[]> rows_;      // multisetCount rows of rowSize_
    std::array<uint8_t, 5> sortedRanks_{}; // the ranks of the multiset being visited, ascending
};

template <class OnMultiset> void BoardRankValues::build(OnMultiset&& onMultiset) {
    visit<0>(0, 0, 1, 1, Partial{0, 0, 0, 0}, onMultiset);
}

template <int level, class OnMultiset>
void BoardRankValues::visit(int from, int run, int64_t base, int64_t ways, Partial partial,
                            OnMultiset& onMultiset) {
    if constexpr (level == 5) {
        valueMultiset(partial);
        onMultiset(partial.index, multisetKeys(partial.index), ways, sortedRanks_.data());
    } else {
        for (int r = from; r < 13; ++r) {
            const int count = level > 0 && r == sortedRanks_[level - 1] ? run + 1 : 1;
            if (count > available_[r]) continue;
            const int64_t before = count == 1 ? ways : base;
            sortedRanks_[level] = uint8_t(r);
            const RankMask bit = 1u << r;
            const Partial next{partial.index + binomial[r + level][level + 1],
                               partial.counts + (uint64_t{1} << (4 * r)), partial.ranks | bit,
                               partial.sets ^ rankSets(count - 1, bit) ^ rankSets(count, bit)};
            visit<level + 1>(r, count, before, before * binomial[available_[r]][count], next, onMultiset);
        }
    }
}

} // namespace odds
