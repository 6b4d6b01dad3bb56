// One call's cache of every player's best value with a three-card part of the board: the best of his
// hole pairs joined with the three cards, by evaluateHand (standard rules), as a plain integer maximum.
//
// A completed board is dealt from one list of cards, the board cards in their order followed by the
// unseen cards in deck order, and its five cards always sit at increasing positions of that list; so
// do the cards of each of its three-card sets. The cache is therefore indexed by increasing position
// triples i < j < k, packed row after row: the row of (i, j) holds the entries k = j + 1 .. n - 1
// contiguously, which lets the enumeration sweep the last card of a set along a row. A player's block
// holds C(n, 3) entries (53 KB for the 44 unseen cards of a heads-up four-card Omaha hand before the
// flop) instead of one per ordered card triple; an entry of 0 is one not yet computed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "odds/Card.h"
#include "odds/HolePairs.h"

namespace odds {

class OmahaSubsetCache {
  public:
    // cards: the board then the unseen cards; one block per player, zero-filled.
    OmahaSubsetCache(std::vector<Card> cards, size_t players);

    size_t cardCount() const { return cards_.size(); }
    Card card(int i) const { return cards_[i]; }

    // Readable entries past the end of any row, so that sweeps may run in whole vectors of this width.
    static constexpr size_t rowSlack = 8;

    // The entries of row (i, j), i < j, of one player; valid for indexes j + 1 .. cardCount() - 1, and
    // readable (though meaningless) up to rowSlack entries further.
    int32_t* row(size_t player, int i, int j) {
        return &entries_[player * block_ + rowBase_[i * cards_.size() + j]];
    }

    // The best value of the pairs with the cards at positions i, j, k (computed and stored when still 0).
    int32_t best(size_t player, int i, int j, int k, const HolePairMasks& pairs) {
        int32_t& entry = row(player, i, j)[k];
        if (entry <= 0) entry = compute(i, j, k, pairs);
        return entry;
    }

    // Computes every entry of every player, for enumerations that visit them all.
    void fill(const std::vector<HolePairMasks>& pairs);

  private:
    int32_t compute(int i, int j, int k, const HolePairMasks& pairs) const;

    // The position of three ranks a <= b <= c among the multisets of three ranks.
    static constexpr int rankTripleIndex(int a, int b, int c) {
        return a + (b + 1) * b / 2 + (c + 2) * (c + 1) * c / 6;
    }

    std::vector<Card> cards_;
    size_t block_;                  // entries per player: a lead of n (so no row starts before it) + C(n, 3)
    std::vector<uint32_t> rowBase_; // (i, j) -> where index 0 of the row would be, within a block
    std::vector<int32_t> entries_;
};

} // namespace odds
