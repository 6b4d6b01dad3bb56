#include <gtest/gtest.h>

#include <random>

#include "CardText.h"
#include "ReferenceEvaluator.h"
#include "odds/Odds.h"

using namespace odds;

using oddstest::maskOf;
using oddstest::ranksOf;

TEST(EvaluateHand, EdgeCases) {
    const struct {
        const char* cards;
        bool shortDeck;
        HandValue expected;
    } cases[] = {
        {"", false, makeHandValue(HighCard, 0, 0, 0)},
        {"Ah", false, makeHandValue(HighCard, 0, 0, 0x1000)},
        {"Ah 2s 3d 4c 5h", false, makeHandValue(Straight, 3, 0, 0)},
        {"Ah 2h 3h 4h 5h", false, makeHandValue(StraightFlush, 3, 0, 0)},
        // The straight flush comes from the flush suit alone, not from the straight to the queen.
        {"6s 7s 8s 9s Ts Jh Qh", false, makeHandValue(StraightFlush, 8, 0, 0)},
        {"Ah 6s 7d 8c 9h", true, makeHandValue(Straight, 7, 0, 0)},
        {"Th Js Qd Kc Ah", true, makeHandValue(Straight, 12, 0, 0)},
        {"Ah 6s 7d 8c 9h", false, makeHandValue(HighCard, 0, 0, ranksOf("A6789"))},
        {"5h 6s 7d 8c 9h Ts", true, makeHandValue(HighCard, 0, 0, ranksOf("6789T"))},
        {"5h 6s 7d 8c 9h Ts", false, makeHandValue(Straight, 8, 0, 0)},
        {"Ah As Kh Ks Qh Qs Jd", false, makeHandValue(TwoPair, 12, 11, ranksOf("Q"))},
        {"Kh Ks Kd 5h 5s 5d 2c", false, makeHandValue(FullHouse, 11, 3, 0)},
        {"Kh Ks Kd 5h 5s 9d 9c", false, makeHandValue(FullHouse, 11, 7, 0)},
        {"Kh Ks Kd Kc 5h 5s 5d", false, makeHandValue(FourOfAKind, 11, 0, ranksOf("5"))},
        {"Kh Ks Kd Kc", false, makeHandValue(FourOfAKind, 11, 0, 0)},
        {"Ah As", false, makeHandValue(OnePair, 12, 0, 0)},
        {"Ah Ks", false, makeHandValue(HighCard, 0, 0, ranksOf("AK"))},
        {"Ah Ad", false, makeHandValue(OnePair, 12, 0, 0)},
        {"Ah Ad Ac 7s", false, makeHandValue(ThreeOfAKind, 12, 0, ranksOf("7"))},
        {"Ah Ad Kc Ks", false, makeHandValue(TwoPair, 12, 11, 0)},
        // Eight cards: the flush suit ends the evaluation before the four aces are seen.
        {"Ah As Ad Ac 2h 5h 7h 9h", false, makeHandValue(Flush, 0, 0, ranksOf("A9752"))},
        {"Kh Ks Kd Qh Qs Qd 2h 2s", false, makeHandValue(FullHouse, 11, 0, 0)},
        // The short-deck flag changes straights only.
        {"Kh Ks Kd 5h 5s", true, makeHandValue(FullHouse, 11, 3, 0)},
        {"Kh Ks Kd 5h 5s", false, makeHandValue(FullHouse, 11, 3, 0)},
        {"Ah 6h 7h 8h 9h", false, makeHandValue(Flush, 0, 0, ranksOf("A6789"))},
        {"Ah 6h 7h 8h 9h", true, makeHandValue(StraightFlush, 7, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluateHand(maskOf(c.cards), c.shortDeck).value, c.expected.value)
            << c.cards << (c.shortDeck ? " (short deck)" : "");
}

TEST(EvaluateHand, EntryPointsPickTheDeck) {
    const CardMask wheel = maskOf("Ah 6s 7d 8c 9h");
    EXPECT_EQ(evaluateStandardHand(wheel).value, evaluateHand(wheel, false).value);
    EXPECT_EQ(evaluateShortDeckHand(wheel).value, evaluateHand(wheel, true).value);
}

// Random hands of two to seven cards against the subset-by-subset evaluator, in both decks.
TEST(EvaluateHand, AgreesWithReferenceEvaluator) {
    std::mt19937_64 rng(20261214);
    for (bool shortDeckMode : {false, true}) {
        std::vector<Card> deck = shortDeckMode ? shortDeck : fullDeck;
        for (size_t size = 2; size <= 7; ++size)
            for (int trial = 0; trial < 40000; ++trial) {
                // A partial shuffle deals `size` distinct cards.
                for (size_t i = 0; i < size; ++i) std::swap(deck[i], deck[i + rng() % (deck.size() - i)]);
                std::vector<int> cards;
                CardMask mask = 0;
                for (size_t i = 0; i < size; ++i) {
                    cards.push_back(deck[i].index);
                    mask |= cardMask(deck[i]);
                }
                ASSERT_EQ(evaluateHand(mask, shortDeckMode).value, reference::bestValue(cards, shortDeckMode))
                    << "mask " << std::hex << mask << (shortDeckMode ? " short deck" : "");
            }
    }
}

// Every five-card hand of the deck, by category: the published counts.
TEST(EvaluateHand, FiveCardCensus) {
    long counts[9] = {};
    for (int a = 0; a < 52; ++a)
        for (int b = a + 1; b < 52; ++b)
            for (int c = b + 1; c < 52; ++c)
                for (int d = c + 1; d < 52; ++d)
                    for (int e = d + 1; e < 52; ++e) {
                        const CardMask m = (CardMask{1} << a) | (CardMask{1} << b) | (CardMask{1} << c) |
                                           (CardMask{1} << d) | (CardMask{1} << e);
                        ++counts[evaluateStandardHand(m).category()];
                    }
    const long expected[9] = {1302540, 1098240, 123552, 54912, 10200, 5108, 3744, 624, 40};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(counts[i], expected[i]) << "category " << i;
}

// Any 64-bit mask gives a value of the documented shape, bits 52-63 ignored (the sanitizer build
// checks that no step is undefined).
TEST(EvaluateHand, AnyMaskIsSafe) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const CardMask m = rng() & (i % 2 ? ~CardMask{0} : rng());
        for (bool shortDeckMode : {false, true}) {
            const HandValue v = evaluateHand(m, shortDeckMode);
            ASSERT_EQ(v.value, evaluateHand(m & ((CardMask{1} << 52) - 1), shortDeckMode).value);
            ASSERT_GE(v.value, 0);
            ASSERT_LT(v.value, 1 << 28);
        }
    }
}
