// The hand evaluator: a card mask in, the HandValue of the best hand it holds out.
//
// Cost: a fixed sequence of bit operations and at most about a dozen lookups in the rank tables; no
// loops over cards, no allocation. Defined inline so that enumeration loops can fold it in.
//
// For two to seven cards the value is that of the best five-card hand (fewer than five: those cards
// alone). Eight or more cards run through the same steps, whose order then decides the result: a
// flush suit ends the evaluation, and the pair of a full house is the highest pair before any second
// three of a kind. Bits 52-63 of the mask are ignored.
#pragma once

#include <bit>

#include "odds/Card.h"
#include "odds/DeckRule.h"
#include "odds/HandValue.h"
#include "odds/RankTables.h"

namespace odds {

namespace detail {

constexpr uint64_t deckBits = (uint64_t{1} << 52) - 1;

// The mask of the highest set bit of m; 0 for m = 0.
constexpr RankMask highestBit(RankMask m) {
    return std::bit_floor(m);
}

// The straight table of the deck.
constexpr const int8_t* straightsOf(DeckRule rule) {
    return rule == DeckRule::shortDeck ? shortDeckStraightTable.data() : straightTable.data();
}

constexpr int32_t handValue(int category, int first, int second, RankMask kickers) {
    return (category << 24) | (first << 20) | (second << 16) | int32_t(kickers);
}

// The value of a hand without a flush, from its ranks alone: the ranks it holds, how many (n) and how
// many cards; the ranks held twice or four times (pairs), at least three times (trips) and four times
// (quads); and the straights of the deck.
constexpr HandValue valueOfRanks(RankMask ranks, int n, int cards, RankMask pairs, RankMask trips,
                                 RankMask quads, const int8_t* straights) {
    if (n >= 5) {
        const int top = straights[ranks];
        if (top > 0) return HandValue(handValue(Straight, top, 0, 0));
    }

    const int dups = cards - n; // cards beyond one per rank

    if (dups == 0) return HandValue(handValue(HighCard, 0, 0, topFiveRanksTable[ranks]));
    if (dups == 1) {
        const int p = highestRankTable[pairs];
        return HandValue(handValue(OnePair, p, 0, topThreeRanksTable[ranks & ~(1u << p)]));
    }
    if (dups == 2) {
        if (pairs) {
            const int hi = highestRankTable[pairs], lo = lowestRankTable[pairs];
            return HandValue(handValue(TwoPair, hi, lo, highestBit(ranks ^ pairs)));
        }
        const int t = highestRankTable[trips];
        const RankMask top3 = topThreeRanksTable[ranks & ~(1u << t)];
        const RankMask top2 = std::popcount(top3) == 3 ? top3 & (top3 - 1) : top3;
        return HandValue(handValue(ThreeOfAKind, t, 0, top2));
    }
    if (quads) {
        const int q = highestRankTable[quads];
        return HandValue(handValue(FourOfAKind, q, 0, highestBit(ranks & ~(1u << q))));
    }
    if (std::popcount(pairs) == dups) {
        const int p1 = highestRankTable[pairs];
        const int p2 = highestRankTable[pairs & ~(1u << p1)];
        return HandValue(handValue(TwoPair, p1, p2, highestBit(ranks & ~(1u << p1) & ~(1u << p2))));
    }
    const int t = highestRankTable[trips];
    const int second = pairs ? highestRankTable[pairs] : highestRankTable[trips & ~(1u << t)];
    return HandValue(handValue(FullHouse, t, second, 0));
}

// The value of a flush whose suit holds the ranks `suited` (five or more): a straight flush or a flush.
constexpr HandValue flushValue(RankMask suited, const int8_t* straights) {
    const int top = straights[suited];
    if (top > 0) return HandValue(handValue(StraightFlush, top, 0, 0));
    return HandValue(handValue(Flush, 0, 0, topFiveRanksTable[suited]));
}

} // namespace detail

// The deck's rule changes only straights and straight flushes (see DeckRule.h).
inline HandValue evaluateHand(CardMask mask, DeckRule rule) {
    using namespace detail;
    const RankMask s0 = RankMask(mask) & 0x1FFF;
    const RankMask s1 = RankMask(mask >> 13) & 0x1FFF;
    const RankMask s2 = RankMask(mask >> 26) & 0x1FFF;
    const RankMask s3 = RankMask(mask >> 39) & 0x1FFF;
    const RankMask ranks = s0 | s1 | s2 | s3;
    const int n = std::popcount(ranks);
    const int8_t* straights = straightsOf(rule);

    if (n >= 5) {
        // The flush suit is looked for in the order s2, s3, s1, s0; the first with five cards wins.
        RankMask flush = 0;
        if (std::popcount(s2) >= 5)
            flush = s2;
        else if (std::popcount(s3) >= 5)
            flush = s3;
        else if (std::popcount(s1) >= 5)
            flush = s1;
        else if (std::popcount(s0) >= 5)
            flush = s0;
        if (flush) return flushValue(flush, straights);
    }

    const RankMask pairs = (s0 ^ s1 ^ s2 ^ s3) ^ ranks; // ranks held twice or four times
    const RankMask trips = ((s2 & s3) | (s0 & s1)) & ((s1 & s2) | (s0 & s3));
    return valueOfRanks(ranks, n, std::popcount(mask & deckBits), pairs, trips, s0 & s1 & s2 & s3, straights);
}

inline HandValue evaluateHand(CardMask mask, bool shortDeck) {
    return evaluateHand(mask, deckRuleFor(shortDeck));
}
inline HandValue evaluateStandardHand(CardMask mask) {
    return evaluateHand(mask, DeckRule::standard);
}
inline HandValue evaluateShortDeckHand(CardMask mask) {
    return evaluateHand(mask, DeckRule::shortDeck);
}

} // namespace odds
