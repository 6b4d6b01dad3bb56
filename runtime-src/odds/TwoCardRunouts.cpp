#include "odds/TwoCardRunouts.h"

#include <array>
#include <bit>

#include "odds/HandEvaluator.h"
#include "odds/RankCounts.h"
#include "odds/RunoutClasses.h"

namespace odds {

namespace {

// The values of the players' seven cards, as countRunoutClasses asks for them. A player holds a flush
// when five of his cards share a suit, and then no full house or four of a kind (of seven cards, five
// have distinct ranks in that suit): his value is that of his cards of the suit.
class TwoCardRunoutValues {
  public:
    TwoCardRunoutValues(CardMask boardMask, const std::vector<CardMask>& holes, int coming, DeckRule deck)
        : coming_(coming), deck_(deck), straights_(detail::straightsOf(deck)) {
        hands_.reserve(holes.size());
        for (CardMask hole : holes) {
            const CardMask cards = (hole | boardMask) & detail::deckBits;
            Hand& hand = hands_.emplace_back();
            hand.counts = RankCounts::of(cards);
            for (int s = 0; s < 4; ++s) hand.suits[size_t(s)] = RankMask(cards >> (13 * s)) & 0x1FFF;
        }
    }

    size_t players() const { return hands_.size(); }

    void nonFlushKeys(const uint8_t* ranks, int32_t* keys) const {
        const RankMask first = 1u << ranks[0], second = coming_ == 2 ? 1u << ranks[1] : 0;
        for (size_t p = 0; p < hands_.size(); ++p) {
            RankCounts counts = hands_[p].counts;
            counts.addRanks(first);
            counts.addRanks(second);
            keys[p] = orderKey(counts.value(straights_), deck_);
        }
    }

    int fewestSuited(int s) const {
        int most = 0;
        for (const Hand& hand : hands_) most = std::max(most, std::popcount(hand.suits[size_t(s)]));
        return 5 - most;
    }

    bool flushKeys(int s, RankMask suited, int32_t* keys) const {
        const int coming = std::popcount(suited);
        bool any = false;
        for (size_t p = 0; p < hands_.size(); ++p) {
            const RankMask mine = hands_[p].suits[size_t(s)];
            keys[p] = 0;
            if (std::popcount(mine) + coming < 5) continue;
            keys[p] = orderKey(detail::flushValue(mine | suited, straights_), deck_);
            any = true;
        }
        return any;
    }

  private:
    // A player's hole cards and the board: by rank, and the ranks of each suit.
    struct Hand {
        RankCounts counts;
        std::array<RankMask, 4> suits;
    };

    int coming_;
    DeckRule deck_;
    const int8_t* straights_;
    std::vector<Hand> hands_;
};

} // namespace

void countTwoCardRunouts(CardMask boardMask, const std::vector<CardMask>& holes, CardMask unseen, int coming,
                         DeckRule deck, TieCounter& counter) {
    TwoCardRunoutValues values(boardMask, holes, coming, deck);
    countRunoutClasses(Runouts(unseen, coming), values, counter);
}

} // namespace odds
