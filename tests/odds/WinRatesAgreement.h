// Random win-rate requests of every variant, held against the literal in-order enumeration of
// WinRatesReference.h: the tie counts must be equal, the share totals the same doubles, bit for bit,
// and the rates equal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

#include "WinRateRequests.h"
#include "WinRatesReference.h"
#include "odds/Odds.h"

namespace odds {
inline void PrintTo(const TieTally& t, std::ostream* os) {
    *os << (t.served ? "served" : "not served") << ", " << t.completions << " completions, ties";
    for (const auto& g : t.ties) {
        *os << " {";
        for (const auto& member : g) {
            *os << " [";
            for (int64_t c : member) *os << ' ' << c;
            *os << " ]";
        }
        *os << " }";
    }
}
inline void PrintTo(const ShareTally& t, std::ostream* os) {
    *os << (t.served ? "served" : "refused") << ", " << t.completions << " completions, totals";
    os->precision(17);
    for (const auto& g : t.totals) {
        *os << " {";
        for (double d : g) *os << ' ' << d;
        *os << " }";
    }
}
} // namespace odds

namespace agreement {

using namespace odds;

struct Request {
    GameVariant variant;
    std::vector<Card> board;
    CardMask known = 0;
    HoleLists holes;
    PlayerGroups groups;
};

// The most players the variant's deck seats with a board of boardSize cards and five cards to spare, up
// to nine.
inline size_t mostPlayers(GameVariant v, size_t boardSize) {
    return std::min<size_t>(9, (deckOf(deckOfVariant(v)).size() - boardSize - 5) / holeCardCount(v));
}

// The deck shuffled so that about half of its first cards are of one suit: boards and hands dealt from
// the top then share that suit, and flushes, made and drawing, are common.
inline void shuffleToOneSuit(std::vector<Card>& deck, std::mt19937_64& rng) {
    std::shuffle(deck.begin(), deck.end(), rng);
    const uint8_t suit = uint8_t(rng() % 4);
    std::vector<Card> suited, others;
    for (Card c : deck) (c.suit() == suit ? suited : others).push_back(c);
    deck.clear();
    size_t s = 0, o = 0;
    while (s < suited.size() || o < others.size())
        deck.push_back(o == others.size() || (s < suited.size() && rng() % 2 == 0) ? suited[s++]
                                                                                   : others[o++]);
}

// A request with `players` players and at most `maxUnseen` unseen cards (dead cards in the known mask
// make up the rest), its cards dealt mostly from one suit when oneSuit is set. Now and then a hole card
// repeats another card, or lies outside the deck.
inline Request randomRequest(std::mt19937_64& rng, GameVariant v, size_t boardSize, size_t players,
                             size_t maxUnseen, bool oddGroups, bool oneSuit = false) {
    Request r{v, {}, 0, {}, {}};
    std::vector<Card> deck = deckOf(deckOfVariant(v));
    if (oneSuit)
        shuffleToOneSuit(deck, rng);
    else
        std::shuffle(deck.begin(), deck.end(), rng);
    size_t next = 0;
    for (size_t i = 0; i < boardSize; ++i) r.board.push_back(deck[next++]);
    const size_t n = holeCardCount(v);
    for (size_t p = 0; p < players; ++p) {
        std::vector<Card>& h = r.holes.emplace_back();
        for (size_t i = 0; i < n; ++i) h.push_back(deck[next++]);
        if (rng() % 16 == 0) h[rng() % n] = deck[rng() % next]; // a card someone else holds too
        if (rng() % 32 == 0) h[rng() % n] = Card::fromIndex(uint8_t(52 + rng() % 20));
    }
    r.known = oddstest::knownOf(r.board, r.holes);
    while (deck.size() - next > maxUnseen) r.known |= cardMask(deck[next++]);

    if (!oddGroups) {
        r.groups = oddstest::everyone(players);
        return r;
    }
    const size_t groupCount = 1 + rng() % 3;
    for (size_t g = 0; g < groupCount; ++g) {
        std::vector<int32_t>& members = r.groups.emplace_back();
        const size_t size = 1 + rng() % 4;
        for (size_t m = 0; m < size; ++m) members.push_back(int32_t(rng() % players));
    }
    return r;
}

inline std::vector<HolePairMasks> pairsOf(const Request& r, CardMask& known) {
    std::vector<HolePairMasks> pairs;
    known = r.known;
    for (const auto& h : r.holes) {
        pairs.push_back(makeHolePairMasks(h));
        known |= cardsMask(h);
    }
    return pairs;
}

// One of the engine's tallies of the request: `twoCard` in the two-card games, `omaha` with the players'
// hole pairs in Omaha.
template <class Tally>
Tally engineTally(const Request& r,
                  Tally (*twoCard)(const std::vector<Card>&, CardMask, const HoleLists&, const PlayerGroups&,
                                   DeckRule),
                  Tally (*omaha)(const std::vector<Card>&, CardMask, const std::vector<HolePairMasks>&,
                                 const PlayerGroups&)) {
    if (!isOmaha(r.variant)) return twoCard(r.board, r.known, r.holes, r.groups, deckOfVariant(r.variant));
    CardMask known;
    const std::vector<HolePairMasks> pairs = pairsOf(r, known);
    return omaha(r.board, known, pairs, r.groups);
}

inline ShareTally fastTally(const Request& r) {
    return engineTally(r, twoCardShareTally, omahaShareTally);
}
inline TieTally fastTies(const Request& r) {
    return engineTally(r, twoCardTieTally, omahaTieTally);
}

inline GroupRates fastRates(const Request& r) {
    switch (r.variant) {
    case GameVariant::holdem:
        return holdemWinRates(r.board, r.known, r.holes, r.groups);
    case GameVariant::shortDeckHoldem:
        return shortDeckWinRates(r.board, r.known, r.holes, r.groups);
    case GameVariant::omaha4:
        return omaha4WinRates(r.board, r.known, r.holes, r.groups);
    case GameVariant::omaha5:
        return omaha5WinRates(r.board, r.known, r.holes, r.groups);
    default:
        return omaha6WinRates(r.board, r.known, r.holes, r.groups);
    }
}

inline reference::Outcome referenceOutcome(const Request& r) {
    if (!isOmaha(r.variant))
        return reference::twoCardOutcome(r.board, r.known, r.holes, r.groups,
                                         r.variant == GameVariant::shortDeckHoldem);
    return reference::omahaOutcome(holeCardCount(r.variant), r.board, r.known, r.holes, r.groups);
}

inline bool counted(const PlayerGroups& groups) {
    for (const auto& g : groups)
        if (g.size() > 64) return false;
    return true;
}

// Compares one request: the engine's counts, its in-order totals and its rates. Returns false (with a
// failure naming it) when the engine disagrees.
inline bool agrees(const Request& r, const std::string& label) {
    const reference::Outcome expected = referenceOutcome(r);
    const TieTally ties = fastTies(r);
    const TieTally expectedTies = counted(r.groups) ? expected.ties : TieTally{};
    EXPECT_EQ(ties, expectedTies) << label;
    const ShareTally tally = fastTally(r);
    EXPECT_EQ(tally, expected.shares) << label;
    const GroupRates rates = fastRates(r);
    EXPECT_EQ(rates, reference::ratesOf(expected.shares)) << label;
    return ties == expectedTies && tally == expected.shares && rates == reference::ratesOf(expected.shares);
}

} // namespace agreement
