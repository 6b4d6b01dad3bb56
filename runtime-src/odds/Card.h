// Cards, card codes and card masks: the units every part of the odds engine works in.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace odds {

// The 16-bit form a card takes in Lua: suit 1..4 in the high byte, rank 2..14 (14 = ace) in the low byte.
using CardCode = uint16_t;
// A set of cards, bit i = card index i; suit s occupies bits 13s .. 13s+12.
using CardMask = uint64_t;
// A set of ranks, bit r = rank r (0 = deuce .. 12 = ace); bits 13-31 are zero.
using RankMask = uint32_t;

// The card index: suit * 13 + rank, rank 0 = deuce .. 12 = ace, suit 0..3, so 0..51 for a real card.
// Construction never validates: an out-of-range rank or suit gives the 8-bit remainder of the formula.
struct Card {
    uint8_t index = 0;

    constexpr Card() = default;
    constexpr Card(const uint8_t& rank, const uint8_t& suit) : index(uint8_t(suit * 13 + rank)) {}
    static constexpr Card fromIndex(uint8_t i) {
        Card c;
        c.index = i;
        return c;
    }
    constexpr operator uint8_t() const { return index; }
    constexpr uint8_t rank() const { return index % 13; }
    constexpr uint8_t suit() const { return index / 13; }
};

// (suit * 13 + rank) mod 256, as a plain byte.
constexpr uint8_t cardIndex(const uint8_t& rank, const uint8_t& suit) {
    return uint8_t(suit * 13 + rank);
}

// Converts a script's card code to a card index by 8-bit arithmetic, without any range check:
// suit' = (high byte - 1) mod 256, rank' = (low byte - 2) mod 256, result = (suit' * 13 + rank') mod 256.
// Valid codes give 0..51; anything else gives whatever the formula yields (possibly >= 52).
constexpr Card cardFromCode(CardCode code) {
    const uint8_t suit = uint8_t(uint8_t(code >> 8) - 1);
    const uint8_t rank = uint8_t(uint8_t(code & 0xFF) - 2);
    return Card(rank, suit);
}

// The mask of one card; cards 64 and above have no bit.
constexpr CardMask cardMask(Card c) {
    return c.index < 64 ? CardMask{1} << c.index : 0;
}

// The mask of a sequence of cards; a card named twice counts once.
template <class Cards> constexpr CardMask cardsMask(const Cards& cards) {
    CardMask m = 0;
    for (Card c : cards) m |= cardMask(c);
    return m;
}

// False for the rank bytes 2, 3, 4 and 5 (deuce to five, absent from the short deck), true otherwise.
constexpr bool isShortDeckRank(uint8_t rank) {
    return rank < 2 || rank > 5;
}

// Entry i is the card code of card index i: (i / 13 + 1) * 256 + i % 13 + 2.
inline constexpr std::array<CardCode, 52> cardCodeTable = [] {
    std::array<CardCode, 52> t{};
    for (int i = 0; i < 52; ++i) t[i] = CardCode((i / 13 + 1) * 256 + i % 13 + 2);
    return t;
}();

// The 52 cards in index order: suit 0..3, within a suit rank 0..12.
std::vector<Card> makeFullDeck();
// The 36 cards of the short deck (six to ace) in index order.
std::vector<Card> makeShortDeck();
// Entry k-1 is the share 1/k of each of k tied players, for k = 1..9.
std::vector<double> makeTieShares();

extern const std::vector<Card> fullDeck;
extern const std::vector<double> tieShares;
extern const std::vector<Card> shortDeck;

} // namespace odds
