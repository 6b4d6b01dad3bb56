// Cards written as text in tests and benchmarks: "As Kh 2c", each card a rank character (2 to 9, T, J, Q,
// K, A) then a suit letter (s, h, d, c are suits 0..3 in that order), one space between cards.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "odds/Odds.h"

namespace oddstest {

// The rank of a rank character: 0 for the deuce .. 12 for the ace.
inline uint8_t rankOf(char rank) {
    return uint8_t(std::string("23456789TJQKA").find(rank));
}

inline odds::Card cardOf(const std::string& text) {
    return odds::Card(rankOf(text[0]), uint8_t(std::string("shdc").find(text[1])));
}

inline std::vector<odds::Card> cardsOf(const std::string& text) {
    std::vector<odds::Card> cards;
    for (size_t i = 0; i + 1 < text.size(); i += 3) cards.push_back(cardOf(text.substr(i, 2)));
    return cards;
}

inline odds::CardMask maskOf(const std::string& text) {
    return odds::cardsMask(cardsOf(text));
}

// A rank mask from rank characters: "AKQ".
inline odds::RankMask ranksOf(const std::string& ranks) {
    odds::RankMask mask = 0;
    for (char r : ranks) mask |= 1u << rankOf(r);
    return mask;
}

// One hole list per text.
inline std::vector<std::vector<odds::Card>> hands(const std::vector<std::string>& texts) {
    std::vector<std::vector<odds::Card>> out;
    for (const std::string& t : texts) out.push_back(cardsOf(t));
    return out;
}

// The players of a table, one (uid, hole cards) per seat.
inline std::vector<odds::PlayerHand> playersOf(const std::vector<std::pair<int64_t, const char*>>& seats) {
    std::vector<odds::PlayerHand> players;
    for (const auto& [uid, hole] : seats) players.push_back(odds::PlayerHand{cardsOf(hole), uid});
    return players;
}

// The card code a script uses for the card: suit + 1 in the high byte, rank + 2 in the low byte.
inline int32_t codeOf(const std::string& text) {
    const odds::Card c = cardOf(text);
    return (c.suit() + 1) * 256 + c.rank() + 2;
}

} // namespace oddstest
