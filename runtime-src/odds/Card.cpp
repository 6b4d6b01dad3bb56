#include "odds/Card.h"

namespace odds {

namespace {

// Every suit in turn, within it the ranks from lowestRank to the ace.
std::vector<Card> makeDeckFrom(uint8_t lowestRank) {
    std::vector<Card> deck;
    deck.reserve(4u * (13u - lowestRank));
    for (uint8_t suit = 0; suit < 4; ++suit)
        for (uint8_t rank = lowestRank; rank < 13; ++rank) deck.push_back(Card(rank, suit));
    return deck;
}

} // namespace

std::vector<Card> makeFullDeck() {
    return makeDeckFrom(0);
}

std::vector<Card> makeShortDeck() {
    return makeDeckFrom(4);
}

std::vector<double> makeTieShares() {
    std::vector<double> shares;
    shares.reserve(9);
    for (int i = 1; i <= 9; ++i) shares.push_back(1.0 / i);
    return shares;
}

// Defined in this order in one unit, so they are built in this order before main runs.
const std::vector<Card> fullDeck = makeFullDeck();
const std::vector<double> tieShares = makeTieShares();
const std::vector<Card> shortDeck = makeShortDeck();

} // namespace odds
