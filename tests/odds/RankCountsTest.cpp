#include <gtest/gtest.h>

#include <array>

#include "odds/Odds.h"
#include "odds/RankCounts.h"

using namespace odds;

// Every multiset of five to seven ranks (at most four of each), dealt into suits in turn so that no
// suit holds five cards: the value from the rank counts, whether taken from the mask or built up rank
// by rank, is evaluateHand's, with the straights of either deck.
TEST(RankCounts, ValueIsTheEvaluatorsWithoutAFlush) {
    std::array<int, 13> counts{};
    int checked = 0;
    auto check = [&] {
        CardMask mask = 0;
        RankCounts added;
        int card = 0;
        for (int r = 0; r < 13; ++r)
            for (int c = 0; c < counts[r]; ++c, ++card) {
                mask |= cardMask(Card(uint8_t(r), uint8_t(card % 4)));
                added = added.plus(r);
            }
        ASSERT_EQ(RankCounts::of(mask), added);
        for (DeckRule deck : {DeckRule::standard, DeckRule::shortDeck})
            ASSERT_EQ(added.value(detail::straightsOf(deck)).value, evaluateHand(mask, deck).value)
                << std::hex << mask;
        ++checked;
    };
    // Visits the multisets of `left` more ranks from rank r up.
    auto visit = [&](auto& self, int r, int left) -> void {
        if (left == 0 || r == 13) {
            if (left == 0) check();
            return;
        }
        for (int c = 0; c <= std::min(4, left); ++c) {
            counts[r] = c;
            self(self, r + 1, left - c);
        }
        counts[r] = 0;
    };
    for (int cards = 5; cards <= 7; ++cards) visit(visit, 0, cards);
    EXPECT_EQ(checked, 6175 + 18395 + 49205);
}
