#include "odds/OmahaSubsetCache.h"

#include <algorithm>
#include <utility>

#include "odds/HandEvaluator.h"

namespace odds {

OmahaSubsetCache::OmahaSubsetCache(std::vector<Card> cards, size_t players) : cards_(std::move(cards)) {
    const size_t n = cards_.size();
    rowBase_.assign(n * n, 0);
    size_t start = n; // rows start after a lead of n entries, so start - (j + 1) never goes below 0
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            rowBase_[i * n + j] = uint32_t(start - (j + 1));
            start += n - 1 - j;
        }
    block_ = start;
    entries_.assign(block_ * players + rowSlack, 0);
}

int32_t OmahaSubsetCache::compute(int i, int j, int k, const HolePairMasks& pairs) const {
    const CardMask three = cardMask(cards_[i]) | cardMask(cards_[j]) | cardMask(cards_[k]);
    int32_t best = 0;
    for (CardMask pair : pairs) best = std::max(best, evaluateStandardHand(pair | three).value);
    return best;
}

void OmahaSubsetCache::fill(const std::vector<HolePairMasks>& pairs) {
    // Five cards make a flush only when the three cards share a suit (and the pair holds two more of
    // it). Otherwise the value depends on the ranks alone, so a player's best with three cards of
    // other suits is computed once for each multiset of their ranks (455 of them) and copied to every
    // other triple of those ranks.
    constexpr int rankTriples = 455;                             // C(15, 3)
    std::vector<int32_t> byRanks(pairs.size() * rankTriples, 0); // 0: not computed yet
    const int n = int(cards_.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                const Card x = cards_[i], y = cards_[j], z = cards_[k];
                if (x.suit() == y.suit() && y.suit() == z.suit()) {
                    for (size_t p = 0; p < pairs.size(); ++p) row(p, i, j)[k] = compute(i, j, k, pairs[p]);
                    continue;
                }
                int r[3] = {x.rank(), y.rank(), z.rank()};
                if (r[0] > r[1]) std::swap(r[0], r[1]);
                if (r[1] > r[2]) std::swap(r[1], r[2]);
                if (r[0] > r[1]) std::swap(r[0], r[1]);
                int32_t* known = &byRanks[size_t(rankTripleIndex(r[0], r[1], r[2]))];
                for (size_t p = 0; p < pairs.size(); ++p) {
                    int32_t& value = known[p * rankTriples];
                    if (value <= 0) value = compute(i, j, k, pairs[p]);
                    row(p, i, j)[k] = value;
                }
            }
}

} // namespace odds
