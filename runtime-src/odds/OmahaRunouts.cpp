#include "odds/OmahaRunouts.h"

#include <algorithm>
#include <array>
#include <bit>

#include "odds/HandEvaluator.h"
#include "odds/RankCounts.h"
#include "odds/RunoutClasses.h"

namespace odds {

namespace {

constexpr RankMask ranksOfSuit(CardMask cards, int s) {
    return RankMask(cards >> (13 * s)) & 0x1FFF;
}

// Keeps counts once in list: pairs of the same ranks with the same board cards value alike.
void addDistinct(RankCounts counts, std::vector<RankCounts>& list) {
    if (std::find(list.begin(), list.end(), counts) == list.end()) list.push_back(counts);
}

// The players' Omaha values on the completed boards, as countRunoutClasses asks for them. The ten
// three-card parts of a completed board are those of board cards alone, those of two board cards and
// one coming card, and on the flop those of one board card and both coming cards. Without a flush a
// pair's value with a part depends on the coming cards' ranks only; a flush needs the pair and the
// part in one suit, and is worth more than the same five cards without it.
class OmahaRunoutValues {
  public:
    OmahaRunoutValues(const std::vector<Card>& board, const std::vector<HolePairMasks>& holePairMasks,
                      const Runouts& runouts)
        : players_(holePairMasks.size()), coming_(runouts.coming), fixed_(players_, 0),
          singles_(players_ * 13, 0),
          doubles_(coming_ == 2 ? players_ * size_t(Runouts::slotCount(2)) : 0, 0) {
        for (Card c : board) boardCards_.push_back(cardMask(c) & detail::deckBits);
        for (int s = 0; s < 4; ++s) boardSuits_[size_t(s)] = ranksOfSuit(cardsMask(board), s);
        if (coming_ == 2)
            Runouts::forEachMultiset(runouts.available, 2, [&](const uint8_t* ranks, int64_t) {
                multisets_.push_back({ranks[0], ranks[1], Runouts::slotOf(ranks, 2)});
            });
        for (size_t p = 0; p < players_; ++p) valuePlayer(p, holePairMasks[p], runouts.available);
    }

    size_t players() const { return players_; }

    void nonFlushKeys(const uint8_t* ranks, int32_t* keys) const {
        if (coming_ == 1) {
            for (size_t p = 0; p < players_; ++p) keys[p] = std::max(fixed_[p], singles_[p * 13 + ranks[0]]);
            return;
        }
        const size_t slot = size_t(Runouts::slotOf(ranks, 2));
        for (size_t p = 0; p < players_; ++p) {
            const int32_t* singles = &singles_[p * 13];
            keys[p] = std::max(std::max(fixed_[p], doubles_[p * size_t(Runouts::slotCount(2)) + slot]),
                               std::max(singles[ranks[0]], singles[ranks[1]]));
        }
    }

    // Flushes of board cards alone are in the fixed values; one with coming cards needs a pair of the
    // suit and three cards of it on the board.
    int fewestSuited(int s) const {
        if (suitedPairs_[size_t(s)].empty()) return coming_ + 1;
        return std::max(1, 3 - std::popcount(boardSuits_[size_t(s)]));
    }

    bool flushKeys(int s, RankMask suited, int32_t* keys) const {
        // The parts of three cards of s with at least one coming card.
        const RankMask all = boardSuits_[size_t(s)] | suited;
        std::array<RankMask, 10> parts;
        size_t n = 0;
        for (RankMask a = all; a != 0; a &= a - 1)
            for (RankMask b = a & (a - 1); b != 0; b &= b - 1)
                for (RankMask c = b & (b - 1); c != 0; c &= c - 1) {
                    const RankMask part = (a & -a) | (b & -b) | (c & -c);
                    if (part & suited) parts[n++] = part;
                }
        std::fill_n(keys, players_, 0);
        const int8_t* straights = detail::straightsOf(DeckRule::standard);
        bool any = false;
        for (const SuitedPair& pair : suitedPairs_[size_t(s)])
            for (size_t i = 0; i < n; ++i) {
                if (pair.ranks & parts[i]) continue; // a hole card also on the board: no five cards
                const HandValue flush = detail::flushValue(pair.ranks | parts[i], straights);
                keys[pair.player] = std::max(keys[pair.player], flush.value);
                any = true;
            }
        return any;
    }

  private:
    struct SuitedPair {
        size_t player;
        RankMask ranks; // two cards of one suit
    };
    struct Multiset {
        uint8_t low, high;
        int slot;
    };

    // Player p's fixed value, his values without a flush with the coming cards' ranks, and his pairs
    // of one suit.
    void valuePlayer(size_t p, const HolePairMasks& pairs, const std::array<int32_t, 13>& available) {
        const size_t b = boardCards_.size();
        std::vector<RankCounts> withTwo, withOne; // a pair with two board cards, with one
        int32_t fixed = 0;
        for (CardMask pair : pairs) {
            pair &= detail::deckBits;
            for (size_t i = 0; i < b; ++i)
                for (size_t j = i + 1; j < b; ++j) {
                    const CardMask two = pair | boardCards_[i] | boardCards_[j];
                    for (size_t k = j + 1; k < b; ++k)
                        fixed = std::max(fixed, evaluateStandardHand(two | boardCards_[k]).value);
                    addDistinct(RankCounts::of(two), withTwo);
                }
            if (coming_ == 2)
                for (size_t i = 0; i < b; ++i) addDistinct(RankCounts::of(pair | boardCards_[i]), withOne);
            for (int s = 0; s < 4; ++s)
                if (std::popcount(pair) == 2 && std::popcount(ranksOfSuit(pair, s)) == 2)
                    suitedPairs_[size_t(s)].push_back({p, ranksOfSuit(pair, s)});
        }
        fixed_[p] = fixed;

        const int8_t* straights = detail::straightsOf(DeckRule::standard);
        int32_t* singles = &singles_[p * 13];
        for (const RankCounts& counts : withTwo)
            for (int r = 0; r < 13; ++r)
                if (available[size_t(r)] > 0)
                    singles[r] = std::max(singles[r], counts.plus(r).value(straights).value);
        if (coming_ == 1) return;
        int32_t* doubles = &doubles_[p * size_t(Runouts::slotCount(2))];
        for (const RankCounts& counts : withOne)
            for (size_t i = 0; i < multisets_.size();) {
                const uint8_t low = multisets_[i].low;
                const RankCounts withLow = counts.plus(low);
                for (; i < multisets_.size() && multisets_[i].low == low; ++i) {
                    int32_t& best = doubles[multisets_[i].slot];
                    best = std::max(best, withLow.plus(multisets_[i].high).value(straights).value);
                }
            }
    }

    size_t players_;
    int coming_;
    std::vector<CardMask> boardCards_;
    std::array<RankMask, 4> boardSuits_{}; // the board's ranks in each suit
    std::vector<Multiset> multisets_;      // of the two coming cards' ranks, by their lower rank
    std::vector<int32_t> fixed_;           // per player: his best with three board cards
    std::vector<int32_t> singles_;         // per player and rank: his best without a flush, one coming card
    std::vector<int32_t> doubles_;         // per player and slot: his best without a flush, two coming cards
    std::array<std::vector<SuitedPair>, 4> suitedPairs_;
};

} // namespace

void countOmahaRunouts(const std::vector<Card>& board, const std::vector<HolePairMasks>& holePairMasks,
                       CardMask unseen, TieCounter& counter) {
    const Runouts runouts(unseen, int(5 - board.size()));
    OmahaRunoutValues values(board, holePairMasks, runouts);
    countRunoutClasses(runouts, values, counter);
}

} // namespace odds
