// The one or two cards that complete the board after the flop or the turn, counted by classes of
// completions instead of one by one.
//
// A hand without a flush is valued by its ranks alone (RankCounts), so on all completions whose coming
// cards have the same ranks, every player without a flush has the same value: the C(O, 2) completions
// of a flop fall into at most 91 rank multisets, the O of a turn into 13. A flush in suit s needs
// three cards of s on the board, which five cards hold for one suit at most; so the completions on
// which someone may hold a flush are those with k cards of s coming, for the k that allow one. They
// fall into classes, the coming cards of s and the ranks of the others, and inside a class every
// player's value is the same again: the larger of his value without a flush on the class's ranks and
// his best flush with the coming cards of s (a flush is worth more than what its own cards make
// without it).
//
// countRunoutClasses counts the completions of every multiset with the outcome of its values, then
// moves those of each class in which a flush changes a group's outcome to the class's own outcome. The
// counts are exact integers, the same as visiting the completions one by one gives.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "odds/Card.h"
#include "odds/PotShareAccumulators.h"

namespace odds {

// The unseen cards a board of 5 - coming cards is completed from, by rank.
struct Runouts {
    CardMask unseen;
    int coming; // 1 (the turn) or 2 (the flop)
    std::array<int32_t, 13> available{};

    Runouts(CardMask unseen, int coming) : unseen(unseen), coming(coming) {
        for (int r = 0; r < 13; ++r)
            for (int s = 0; s < 4; ++s) available[r] += int32_t((unseen >> (13 * s + r)) & 1);
    }

    // Where a multiset of coming ranks (ascending) keeps its values: the rank of a single card; for two,
    // low + high * (high + 1) / 2, the multisets numbered by their higher rank.
    static constexpr int slotCount(int cards) { return cards == 1 ? 13 : 91; }
    static int slotOf(const uint8_t* ranks, int cards) {
        return cards == 1 ? ranks[0] : ranks[0] + ranks[1] * (ranks[1] + 1) / 2;
    }

    // Calls visit(ranks, ways) for every multiset of `cards` ranks (0 to 2, ascending) that cards
    // numbering perRank[r] of each rank r can form, with the number of ways to deal it.
    template <class Visit>
    static void forEachMultiset(const std::array<int32_t, 13>& perRank, int cards, Visit&& visit) {
        uint8_t ranks[2] = {0, 0};
        if (cards == 0) return visit(ranks, int64_t{1});
        for (int low = 0; low < 13; ++low) {
            if (perRank[low] == 0) continue;
            ranks[0] = uint8_t(low);
            if (cards == 1) {
                visit(ranks, int64_t(perRank[low]));
                continue;
            }
            for (int high = low; high < 13; ++high) {
                const int64_t ways = high == low ? int64_t(perRank[low]) * (perRank[low] - 1) / 2
                                                 : int64_t(perRank[low]) * perRank[high];
                if (ways == 0) continue;
                ranks[1] = uint8_t(high);
                visit(ranks, ways);
            }
        }
    }
};

// Counts every completion of the runouts into counter. Values gives every player's order key:
//   size_t players() const;
//   void nonFlushKeys(const uint8_t* ranks, int32_t* keys): with coming cards of these ranks (ascending),
//       each player's key as if nobody held a flush;
//   int fewestSuited(int s) const: the fewest coming cards of suit s on which a player's best hand may
//       be a flush that nonFlushKeys leaves out (more than `coming`: none);
//   bool flushKeys(int s, RankMask suited, int32_t* keys): each player's best flush key (0 for none)
//       when the coming cards of suit s have the ranks `suited`; false when nobody holds one.
// Scratch memory: 91 keys per player and 91 outcomes per group.
template <class Values> void countRunoutClasses(const Runouts& runouts, Values& values, TieCounter& counter) {
    const size_t players = values.players(), groups = counter.groupCount();
    const size_t slots = size_t(Runouts::slotCount(runouts.coming));
    // Every slot's keys, then a class's flush keys and its true keys.
    std::vector<int32_t> keys((slots + 2) * players);
    int32_t* const flushes = &keys[slots * players];
    int32_t* const truth = flushes + players;
    std::vector<TieCounter::Outcome> outcomes(slots * groups);
    Runouts::forEachMultiset(runouts.available, runouts.coming, [&](const uint8_t* ranks, int64_t ways) {
        const size_t slot = size_t(Runouts::slotOf(ranks, runouts.coming));
        int32_t* k = &keys[slot * players];
        values.nonFlushKeys(ranks, k);
        for (size_t g = 0; g < groups; ++g) {
            const TieCounter::Outcome tied = counter.outcome(g, k);
            outcomes[slot * groups + g] = tied;
            counter.add(g, tied, ways);
        }
    });

    // `ways` completions of the slot on which the players' keys are the larger of the slot's and their
    // flushes: moved to their own outcome where it differs.
    auto moveClass = [&](size_t slot, int64_t ways) {
        const int32_t* nonFlush = &keys[slot * players];
        for (size_t p = 0; p < players; ++p) truth[p] = std::max(nonFlush[p], flushes[p]);
        for (size_t g = 0; g < groups; ++g) {
            const TieCounter::Outcome was = outcomes[slot * groups + g], tied = counter.outcome(g, truth);
            if (tied == was) continue;
            counter.add(g, was, -ways);
            counter.add(g, tied, ways);
        }
    };

    for (int s = 0; s < 4; ++s) {
        const RankMask suitUnseen = RankMask(runouts.unseen >> (13 * s)) & 0x1FFF;
        std::array<int32_t, 13> others = runouts.available; // the unseen cards of other suits
        for (RankMask m = suitUnseen; m != 0; m &= m - 1) --others[size_t(std::countr_zero(m))];

        // The completions with the coming cards of s `suited`, the others by their ranks.
        auto countClasses = [&](RankMask suited) {
            if (!values.flushKeys(s, suited, flushes)) return;
            const int otherCards = runouts.coming - std::popcount(suited);
            Runouts::forEachMultiset(others, otherCards, [&](const uint8_t* otherRanks, int64_t ways) {
                uint8_t ranks[2] = {0, 0};
                int n = 0;
                for (RankMask m = suited; m != 0; m &= m - 1) ranks[n++] = uint8_t(std::countr_zero(m));
                for (int i = 0; i < otherCards; ++i) ranks[n++] = otherRanks[i];
                if (n == 2 && ranks[0] > ranks[1]) std::swap(ranks[0], ranks[1]);
                moveClass(size_t(Runouts::slotOf(ranks, runouts.coming)), ways);
            });
        };
        for (int k = std::max(0, values.fewestSuited(s)); k <= runouts.coming; ++k) {
            if (k == 0) {
                countClasses(0);
            } else if (k == 1) {
                for (RankMask m = suitUnseen; m != 0; m &= m - 1) countClasses(m & -m);
            } else {
                for (RankMask m = suitUnseen; m != 0; m &= m - 1)
                    for (RankMask n = m & (m - 1); n != 0; n &= n - 1) countClasses((m & -m) | (n & -n));
            }
        }
    }
}

} // namespace odds
