// A hand's cards counted per rank, for valuing hands without a flush: the evaluator reads such a hand
// only through how many cards of each rank it holds, so cards can be added by rank alone.
//
// The counts are four nested rank masks in one word: layer i (bits 16i .. 16i + 12) holds the ranks of
// which the hand has more than i cards. Adding a rank sets it in the lowest layer that lacks it.
#pragma once

#include <bit>
#include <cstdint>

#include "odds/Card.h"
#include "odds/HandEvaluator.h"

namespace odds {

class RankCounts {
  public:
    constexpr RankCounts() = default;

    // The cards of a mask, each counted once (bits 52-63 are ignored, as the evaluator does).
    static constexpr RankCounts of(CardMask cards) {
        RankCounts counts;
        for (int s = 0; s < 4; ++s) counts.addRanks(RankMask(cards >> (13 * s)) & 0x1FFF);
        return counts;
    }

    // One more card of every rank in `ranks`. A rank must not reach a fifth card.
    constexpr void addRanks(RankMask ranks) {
        layers_ |= ((layers_ << 16) | ranks) & (uint64_t(ranks) * 0x0001000100010001);
    }
    constexpr RankCounts plus(int rank) const {
        RankCounts counts = *this;
        counts.addRanks(1u << rank);
        return counts;
    }

    // The value evaluateHand gives these cards when no suit of them holds a flush.
    constexpr HandValue value(const int8_t* straights) const {
        const RankMask ranks = layer(0);
        const RankMask pairs = (layer(1) & ~layer(2)) | layer(3); // held twice or four times
        return detail::valueOfRanks(ranks, std::popcount(ranks), std::popcount(layers_), pairs, layer(2),
                                    layer(3), straights);
    }

    constexpr bool operator==(const RankCounts&) const = default;

  private:
    constexpr RankMask layer(int i) const { return RankMask(layers_ >> (16 * i)) & 0x1FFF; }

    uint64_t layers_ = 0;
};

} // namespace odds
