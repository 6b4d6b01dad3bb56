#include <gtest/gtest.h>

#include "odds/Odds.h"

using namespace odds;

TEST(CardFromCode, ValidCodesMatchTheCodeTable) {
    for (int i = 0; i < 52; ++i) EXPECT_EQ(cardFromCode(cardCodeTable[i]).index, i);
    EXPECT_EQ(cardFromCode(0x102).index, 0);
    EXPECT_EQ(cardFromCode(0x10E).index, 12);
    EXPECT_EQ(cardFromCode(0x202).index, 13);
    EXPECT_EQ(cardFromCode(0x40E).index, 51);
}

TEST(CardFromCode, InvalidCodesGiveTheEightBitRemainder) {
    const struct {
        CardCode code;
        int index;
    } cases[] = {{0x10F, 13}, {0x201, 12}, {0x502, 52}, {0x40F, 52}, {0, 241}, {0x101, 255}};
    for (auto c : cases) EXPECT_EQ(cardFromCode(c.code).index, c.index) << std::hex << c.code;
}

TEST(CardFromCode, EveryCodeFollowsTheFormula) {
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        const unsigned suit = ((code >> 8) + 255) % 256, rank = ((code & 0xFF) + 254) % 256;
        ASSERT_EQ(cardFromCode(CardCode(code)).index, (suit * 13 + rank) % 256) << code;
    }
}

TEST(Card, ConstructorAndCardIndexAgree) {
    EXPECT_EQ(Card(12, 3).index, 51);
    EXPECT_EQ(cardIndex(12, 3), 51);
    EXPECT_EQ(Card(255, 255).index, uint8_t(255 * 13 + 255));
    EXPECT_EQ(cardIndex(200, 100), uint8_t(100 * 13 + 200));
}

TEST(Card, CardCodeTableRunsSuitByRank) {
    EXPECT_EQ(cardCodeTable.front(), 0x102);
    EXPECT_EQ(cardCodeTable[12], 0x10E);
    EXPECT_EQ(cardCodeTable[13], 0x202);
    EXPECT_EQ(cardCodeTable.back(), 0x40E);
}

TEST(Card, MasksIgnoreDuplicatesAndCardsBeyondTheMask) {
    const std::vector<Card> cards = {Card::fromIndex(0), Card::fromIndex(51), Card::fromIndex(0)};
    EXPECT_EQ(cardsMask(cards), (CardMask{1} << 51) | 1);
    EXPECT_EQ(cardMask(Card::fromIndex(64)), 0u);
    EXPECT_EQ(cardMask(Card::fromIndex(255)), 0u);
}

TEST(Decks, FullAndShortDeckOrders) {
    ASSERT_EQ(fullDeck.size(), 52u);
    for (int i = 0; i < 52; ++i) EXPECT_EQ(fullDeck[i].index, i);
    EXPECT_EQ(makeFullDeck(), fullDeck);
    ASSERT_EQ(shortDeck.size(), 36u);
    EXPECT_EQ(shortDeck.front().index, 4);
    EXPECT_EQ(shortDeck.back().index, 51);
    for (size_t i = 1; i < shortDeck.size(); ++i) EXPECT_LT(shortDeck[i - 1].index, shortDeck[i].index);
    for (Card c : shortDeck) EXPECT_GE(c.index % 13, 4);
}

TEST(Decks, TieShares) {
    ASSERT_EQ(tieShares.size(), 9u);
    EXPECT_EQ(tieShares[0], 1.0);
    EXPECT_EQ(tieShares[1], 0.5);
    EXPECT_EQ(tieShares[8], 1.0 / 9);
}

TEST(IsShortDeckRank, DeuceToFiveAreOut) {
    for (int r : {2, 3, 4, 5}) EXPECT_FALSE(isShortDeckRank(uint8_t(r)));
    for (int r : {0, 1, 6, 14, 255}) EXPECT_TRUE(isShortDeckRank(uint8_t(r)));
}

TEST(HandValue, Accessors) {
    const HandValue royal = makeHandValue(StraightFlush, 12, 0, 0);
    EXPECT_EQ(royal.category(), 8);
    EXPECT_EQ(royal.firstRank(), 12);
    const RankMask akqj9 = (1 << 12) | (1 << 11) | (1 << 10) | (1 << 9) | (1 << 7);
    const HandValue flush = makeHandValue(Flush, 0, 0, akqj9);
    EXPECT_EQ(flush.kickers(), int(akqj9));
    EXPECT_EQ(flush.firstRank(), 0);
    EXPECT_EQ(makeHandValue(FullHouse, 11, 5, 0).secondRank(), 5);
    HandValue v;
    EXPECT_EQ(v.set(0x1234).value, 0x1234);
    EXPECT_EQ(v.clear().value, 0);
}

TEST(HandValue, Comparators) {
    const HandValue kingsFull = makeHandValue(FullHouse, 11, 5, 0);
    const HandValue aceFlush =
        makeHandValue(Flush, 0, 0, (1 << 12) | (1 << 11) | (1 << 10) | (1 << 9) | (1 << 7));
    const HandValue lowFlush = makeHandValue(Flush, 0, 0, 0x1F - 1 + 0x20);
    const HandValue deucesFull = makeHandValue(FullHouse, 0, 1, 0);
    const HandValue straight = makeHandValue(Straight, 3, 0, 0);
    const HandValue trips = makeHandValue(ThreeOfAKind, 12, 0, 0x1800 >> 2);

    EXPECT_EQ(compareHandValues(kingsFull, kingsFull), 0);
    EXPECT_EQ(compareHandValues(kingsFull, aceFlush), 1);
    EXPECT_EQ(compareHandValues(aceFlush, kingsFull), -1);

    for (HandValue flush : {aceFlush, lowFlush})
        for (HandValue full : {kingsFull, deucesFull}) {
            EXPECT_EQ(compareShortDeckHandValues(flush, full), 1);
            EXPECT_EQ(compareShortDeckHandValues(full, flush), -1);
        }
    EXPECT_EQ(compareShortDeckHandValues(straight, trips), 1);
    EXPECT_EQ(compareShortDeckHandValues(aceFlush, lowFlush), compareHandValues(aceFlush, lowFlush));
    EXPECT_EQ(compareShortDeckHandValues(kingsFull, kingsFull), 0);
}
