#include <gtest/gtest.h>

#include "SevenCardHands.h"
#include "odds/Odds.h"

using namespace odds;

// All 133,784,560 seven-card hands of the 52-card deck, counted by category: the published totals.
TEST(EvaluateHand, SevenCardCensus) {
    long counts[9] = {};
    oddstest::forEachSevenCardHand([&](CardMask hand) { ++counts[evaluateStandardHand(hand).category()]; });
    const long expected[9] = {23294460, 58627800, 31433400, 6461620, 6180020,
                              4047644,  3473184,  224848,   41584};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(counts[i], expected[i]) << "category " << i;
}
