// Win-rate requests in tests and benchmarks: the known cards, one group of every player, hands dealt
// from the top of a deck, and requests written as text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CardText.h"
#include "odds/Odds.h"

namespace oddstest {

// The board and every hole card, as computeWinRates passes them.
inline odds::CardMask knownOf(const std::vector<odds::Card>& board, const odds::HoleLists& holes) {
    odds::CardMask m = odds::cardsMask(board);
    for (const auto& h : holes) m |= odds::cardsMask(h);
    return m;
}

// One group of the players 0 .. players - 1, in order, as computeWinRates forms it.
inline odds::PlayerGroups everyone(size_t players) {
    odds::PlayerGroups groups(1);
    for (size_t p = 0; p < players; ++p) groups[0].push_back(int32_t(p));
    return groups;
}

// The first `players` hands of `holeCards` cards each from the top of the deck: distinct cards, so
// that they leave deck.size() - players * holeCards unseen.
inline odds::HoleLists dealHands(const std::vector<odds::Card>& deck, size_t players, size_t holeCards) {
    odds::HoleLists holes(players);
    for (size_t p = 0; p < players; ++p)
        holes[p].assign(deck.begin() + ptrdiff_t(p * holeCards),
                        deck.begin() + ptrdiff_t((p + 1) * holeCards));
    return holes;
}

// The rates an enumeration gives for a board and hole lists written as text, all players in one group.
inline odds::GroupRates ratesOf(odds::WinRateEnumeration enumeration, const std::string& board,
                                const std::vector<std::string>& holes) {
    const std::vector<odds::Card> boardCards = cardsOf(board);
    const odds::HoleLists holeLists = hands(holes);
    return enumeration(boardCards, knownOf(boardCards, holeLists), holeLists, everyone(holeLists.size()));
}

// A worked example: a request as text and the rates, one per player, that it must give.
struct RatesExample {
    const char* name;
    odds::WinRateEnumeration enumeration;
    const char* board;
    std::vector<std::string> holes;
    std::vector<int32_t> expected;
};

} // namespace oddstest
