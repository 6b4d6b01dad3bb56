// A second hand evaluator for the tests, written the slow and obvious way: count the ranks of every
// five-card subset and keep the best. Shares nothing with the engine's evaluator but the value layout.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace reference {

inline int32_t packValue(int category, int first, int second, int kickers) {
    return (category << 24) | (first << 20) | (second << 16) | kickers;
}

// Top of the straight the five distinct ranks make, or -1. Short deck: six to ace, A-6-7-8-9 lowest.
inline int straightTop(const std::vector<int>& ranksDown, bool shortDeck) {
    if (ranksDown.size() != 5) return -1;
    if (ranksDown[0] - ranksDown[4] == 4) return ranksDown[0];
    const std::vector<int> wheel =
        shortDeck ? std::vector<int>{12, 7, 6, 5, 4} : std::vector<int>{12, 3, 2, 1, 0};
    return ranksDown == wheel ? wheel[1] : -1;
}

// The value of at most five cards (index = suit * 13 + rank), judged on their own.
inline int32_t valueOfFew(const std::vector<int>& cards, bool shortDeck) {
    int count[13] = {};
    for (int c : cards) ++count[c % 13];
    // Groups of equal rank, largest group first, then higher rank first.
    std::vector<std::pair<int, int>> groups;
    for (int r = 12; r >= 0; --r)
        if (count[r]) groups.push_back({count[r], r});
    std::stable_sort(groups.begin(), groups.end(), [](auto a, auto b) { return a.first > b.first; });
    std::vector<int> ranksDown;
    for (int r = 12; r >= 0; --r)
        if (count[r]) ranksDown.push_back(r);
    auto bits = [](const std::vector<std::pair<int, int>>& g, size_t from) {
        int m = 0;
        for (size_t i = from; i < g.size(); ++i) m |= 1 << g[i].second;
        return m;
    };

    bool flush = cards.size() == 5;
    for (int c : cards) flush = flush && c / 13 == cards[0] / 13;
    const int top = straightTop(ranksDown, shortDeck && (count[0] + count[1] + count[2] + count[3]) == 0);
    if (flush && top >= 0) return packValue(8, top, 0, 0);
    if (groups[0].first == 4) return packValue(7, groups[0].second, 0, bits(groups, 1));
    if (groups[0].first == 3 && groups.size() > 1 && groups[1].first == 2)
        return packValue(6, groups[0].second, groups[1].second, 0);
    if (flush) return packValue(5, 0, 0, bits(groups, 0));
    if (top >= 0) return packValue(4, top, 0, 0);
    if (groups[0].first == 3) return packValue(3, groups[0].second, 0, bits(groups, 1));
    if (groups[0].first == 2 && groups.size() > 1 && groups[1].first == 2)
        return packValue(2, groups[0].second, groups[1].second, bits(groups, 2));
    if (groups[0].first == 2) return packValue(1, groups[0].second, 0, bits(groups, 1));
    return packValue(0, 0, 0, bits(groups, 0));
}

// The best value of two to seven distinct cards: the cards themselves when five or fewer, else the
// best of every five-card subset. Values are ranked as plain integers.
inline int32_t bestValue(const std::vector<int>& cards, bool shortDeck) {
    if (cards.size() <= 5) return valueOfFew(cards, shortDeck);
    int32_t best = 0;
    const size_t n = cards.size();
    std::vector<int> pick(5);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b)
            for (size_t c = b + 1; c < n; ++c)
                for (size_t d = c + 1; d < n; ++d)
                    for (size_t e = d + 1; e < n; ++e) {
                        pick = {cards[a], cards[b], cards[c], cards[d], cards[e]};
                        best = std::max(best, valueOfFew(pick, shortDeck));
                    }
    return best;
}

} // namespace reference
