#include "odds/BoardRankValues.h"

#include <bit>

#include "odds/HandEvaluator.h"

namespace odds {

namespace {

constexpr std::array<uint16_t, BoardRankValues::slotCount> makeSlotMultisets() {
    std::array<uint16_t, BoardRankValues::slotCount> t{};
    for (uint8_t a = 0; a < 13; ++a)
        for (uint8_t b = a; b < 13; ++b)
            for (uint8_t c = b; c < 13; ++c)
                for (uint8_t d = c; d < 13; ++d)
                    for (uint8_t e = 0; e < 13; ++e) {
                        const uint8_t four[4] = {a, b, c, d};
                        uint8_t five[5];
                        int i = 0;
                        for (; i < 4 && four[i] <= e; ++i) five[i] = four[i];
                        five[i] = e;
                        for (; i < 4; ++i) five[i + 1] = four[i];
                        t[size_t(BoardRankValues::index4(four) * 13 + e)] =
                            uint16_t(BoardRankValues::index5(five));
                    }
    return t;
}

std::array<uint8_t, 13> rankCounts(CardMask cards) {
    std::array<uint8_t, 13> counts{};
    for (int r = 0; r < 13; ++r)
        for (int s = 0; s < 4; ++s) counts[r] += (cards >> (s * 13 + r)) & 1;
    return counts;
}

} // namespace

constinit const std::array<uint16_t, BoardRankValues::slotCount> BoardRankValues::slotMultisets =
    makeSlotMultisets();

BoardRankValues::BoardRankValues(const std::vector<CardMask>& holeMasks, CardMask unseen, DeckRule deck,
                                 size_t extra)
    : players_(holeMasks.size()), rowSize_(holeMasks.size() + extra), deck_(deck),
      available_(rankCounts(unseen)),
      rows_(std::make_unique_for_overwrite<int32_t[]>(size_t(multisetCount) * rowSize_)) {
    holeRanks_.reserve(players_);
    for (CardMask h : holeMasks) {
        const std::array<uint8_t, 13> counts = rankCounts(h);
        int held[2] = {0, 0}, n = 0;
        for (int r = 0; r < 13 && n < 2; ++r)
            if (counts[r]) held[n++] = r;
        HoleRanks& hole = holeRanks_.emplace_back();
        hole.shift1 = 4 * held[0], hole.shift2 = 4 * held[n == 2 ? 1 : 0];
        hole.ranks = 0, hole.cards = 0;
        for (int i = 0; i < n; ++i) hole.ranks |= 1u << held[i], hole.cards += counts[held[i]];
        for (int b = 0; b <= 4; ++b) {
            // A count past four cannot occur (five cards of a rank); its entry is never read.
            const int first = std::min(4, b + counts[held[0]]), second = std::min(4, b + counts[held[1]]);
            hole.change1[b] = n > 0 ? rankSets(b, 1u << held[0]) ^ rankSets(first, 1u << held[0]) : 0;
            hole.change2[b] = n > 1 ? rankSets(b, 1u << held[1]) ^ rankSets(second, 1u << held[1]) : 0;
        }
    }
}

void BoardRankValues::valueMultiset(const Partial& multiset) {
    const int8_t* straights = detail::straightsOf(deck_);
    int32_t* keys = &rows_[size_t(multiset.index) * rowSize_];
    for (size_t p = 0; p < players_; ++p) {
        // The board's rank counts with the player's cards added.
        const HoleRanks& hole = holeRanks_[p];
        const RankMask ranks = multiset.ranks | hole.ranks;
        const RankSets sets = multiset.sets ^ hole.change1[(multiset.counts >> hole.shift1) & 15] ^
                              hole.change2[(multiset.counts >> hole.shift2) & 15];
        const HandValue value =
            detail::valueOfRanks(ranks, std::popcount(ranks), 5 + hole.cards, RankMask(sets) & 0x1FFF,
                                 RankMask(sets >> 16) & 0x1FFF, RankMask(sets >> 32), straights);
        keys[p] = orderKey(value, deck_);
    }
}

} // namespace odds
