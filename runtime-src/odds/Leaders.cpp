#include "odds/Leaders.h"

#include <algorithm>

#include "odds/HandEvaluator.h"

namespace odds {

namespace {

HandValue twoCardValue(const std::vector<Card>& board, const std::vector<Card>& holeCards, DeckRule deck) {
    if (holeCards.size() != 2) return HandValue(0);
    return evaluateHand(cardsMask(holeCards) | cardsMask(board), deck);
}

HandValue omahaHandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards,
                         size_t holeCount) {
    if (holeCards.size() != holeCount) return HandValue(0);
    return omahaBestValue(board, makeHolePairMasks(holeCards));
}

int32_t bestWithPairs(CardMask boardSet, const HolePairMasks& pairs, int32_t best) {
    for (CardMask pair : pairs) best = std::max(best, evaluateStandardHand(boardSet | pair).value);
    return best;
}

} // namespace

HandValue holdemHandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards) {
    return twoCardValue(board, holeCards, DeckRule::standard);
}

HandValue shortDeckHandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards) {
    return twoCardValue(board, holeCards, DeckRule::shortDeck);
}

HandValue omahaBestValue(const std::vector<Card>& board, const HolePairMasks& holePairMasks) {
    const size_t n = board.size();
    int32_t best = 0;
    if (n == 4 || n == 5) {
        // Exactly three board cards: every three-card subset, by board positions.
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b)
                for (size_t c = b + 1; c < n; ++c)
                    best = bestWithPairs(cardMask(board[a]) | cardMask(board[b]) | cardMask(board[c]),
                                         holePairMasks, best);
    } else {
        best = bestWithPairs(cardsMask(board), holePairMasks, best);
    }
    return HandValue(best);
}

HandValue omaha4HandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards) {
    return omahaHandValue(board, holeCards, 4);
}

HandValue omaha5HandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards) {
    return omahaHandValue(board, holeCards, 5);
}

HandValue omaha6HandValue(const std::vector<Card>& board, const std::vector<Card>& holeCards) {
    return omahaHandValue(board, holeCards, 6);
}

HandValue playerHandValue(const HandRule& rule, const std::vector<Card>& board,
                          const std::vector<Card>& holeCards) {
    switch (rule.variant) {
    case GameVariant::holdem:
        return holdemHandValue(board, holeCards);
    case GameVariant::shortDeckHoldem:
        return shortDeckHandValue(board, holeCards);
    case GameVariant::omaha4:
        return omaha4HandValue(board, holeCards);
    case GameVariant::omaha5:
        return omaha5HandValue(board, holeCards);
    case GameVariant::omaha6:
        return omaha6HandValue(board, holeCards);
    }
    return HandValue(0);
}

std::vector<int64_t> findLeaders(const GameFlags& flags, const std::vector<Card>& board,
                                 const std::vector<PlayerHand>& players) {
    return findLeaders(handRuleFor(flags), board, players);
}

std::vector<int64_t> findLeaders(const HandRule& rule, const std::vector<Card>& board,
                                 const std::vector<PlayerHand>& players) {
    std::vector<int64_t> leaders;
    if (players.empty()) return leaders;
    const HandComparison compare = comparisonOf(rule.deck);

    std::vector<PlayerValue> values;
    values.reserve(players.size());
    for (const PlayerHand& player : players)
        values.push_back(PlayerValue{player.uid, playerHandValue(rule, board, player.holeCards)});

    // Best first; both orders are total, and equal only for equal values.
    std::sort(values.begin(), values.end(), [compare](const PlayerValue& a, const PlayerValue& b) {
        return compare(a.value, b.value) > 0;
    });
    for (const PlayerValue& v : values) {
        if (compare(values.front().value, v.value) != 0) break;
        leaders.push_back(v.uid);
    }
    return leaders;
}

} // namespace odds
