#include "odds/WinRateRequest.h"

#include <bit>
#include <cmath>

namespace odds {

bool addPotShares(const std::vector<HandValue>& values, const PlayerGroups& playerGroups,
                  ShareTotals& shareTotals, bool shortDeckRule) {
    return addPotShares(values, playerGroups, shareTotals, deckRuleFor(shortDeckRule));
}

bool addPotShares(const std::vector<HandValue>& values, const PlayerGroups& playerGroups,
                  ShareTotals& shareTotals, DeckRule ranking) {
    const HandComparison compare = comparisonOf(ranking);
    for (size_t g = 0; g < playerGroups.size(); ++g) {
        const std::vector<int32_t>& members = playerGroups[g];
        if (members.empty()) return false;
        // Both comparators are total orders, so the tied members are exactly those whose value equals
        // the best one; counting them first and sharing in a second pass needs no list of them.
        HandValue best(0);
        size_t k = 0;
        for (int32_t m : members) {
            const int order = compare(values[m], best);
            if (order > 0) {
                best = values[m];
                k = 1;
            } else if (order == 0) {
                ++k;
            }
        }
        if (k == 0) continue; // every value below 0: nobody reaches the starting best
        const double share = tieShare(k);
        for (size_t j = 0; j < members.size(); ++j)
            if (values[members[j]] == best) shareTotals[g][j] += share;
    }
    return true;
}

bool validGroups(const PlayerGroups& playerGroups, size_t playerCount) {
    for (const std::vector<int32_t>& members : playerGroups) {
        if (members.empty()) return false;
        for (int32_t m : members)
            if (m < 0 || size_t(m) >= playerCount) return false;
    }
    return true;
}

bool makeShareTotals(const PlayerGroups& playerGroups, size_t playerCount, ShareTotals& shareTotals) {
    shareTotals.clear();
    if (!validGroups(playerGroups, playerCount)) return false;
    shareTotals.reserve(playerGroups.size());
    for (const std::vector<int32_t>& members : playerGroups) shareTotals.emplace_back(members.size(), 0.0);
    return true;
}

uint64_t completionCount(size_t boardSize, uint32_t remaining) {
    const uint32_t o = remaining;
    switch (boardSize) {
    case 3:
        return o * (o - 1) / 2;
    case 4:
        return o;
    default: // the empty board; below 2^32 for every o up to 52
        return o * (o - 1) * (o - 2) * (o - 3) * (o - 4) / 120;
    }
}

int32_t winRate(double total, uint64_t completions) {
    return int32_t(std::round(total * 10000.0 / double(completions)));
}

namespace {

int64_t floorDiv(int64_t a, int64_t b) { // b > 0
    return a / b - (a % b < 0);
}

} // namespace

std::optional<int32_t> countedWinRate(const std::vector<int64_t>& ties, uint64_t completions) {
    bool dyadic = true;
    int64_t additions = 0; // shares the member gets, each one floating addition of the in-order sum
    for (size_t i = 0; i < ties.size(); ++i) {
        if (ties[i] == 0) continue;
        const size_t t = i + 1;
        additions += ties[i];
        dyadic = dyadic && std::has_single_bit(t) && t <= (size_t{1} << 20);
    }
    // The bounds below hold for up to 2^26 additions (a board is completed at most C(52, 5) ways).
    if (additions >= (int64_t{1} << 26) || completions == 0) return std::nullopt;

    // Shares of 1/2^i with i <= 20: every partial sum is a multiple of 2^-20 below 2^26, exact in a
    // double, so the in-order total is this sum to the bit.
    if (dyadic) {
        double total = 0.0;
        for (size_t i = 0; i < ties.size(); ++i) total += double(ties[i]) * tieShare(i + 1);
        return winRate(total, completions);
    }

    // Exactly, 2 * completions * rate = 20000 * sum of ties[t - 1] / t = whole + fractions of at most
    // one per t, each in (0, 1). The in-order enumeration adds n = `additions` correctly rounded shares
    // one by one, then multiplies by 10000 and divides by the completions: n + 2 roundings, so its
    // quotient is the exact one times n + 2 factors (1 + d), |d| <= 2^-53, which lie within
    // (n + 3) * 2^-53 of 1 while n < 2^26. It is then rounded half away from zero: floor(q + 1/2), that
    // is floor((numerator + c) / (2c)). When both ends of the interval of possible numerators give the
    // same floor, so does the in-order total.
    const int64_t c = int64_t(completions);
    int64_t whole = 0, fractions = 0;
    for (size_t i = 0; i < ties.size(); ++i) {
        const int64_t t = int64_t(i + 1), scaled = 20000 * ties[i];
        whole += scaled / t;
        fractions += scaled % t != 0;
    }
    // The rounding bound in numerator units, rounded up with room for the rounding of this product.
    const int64_t slack = int64_t(double(whole + fractions) * double(additions + 3) * 0x1p-53) + 2;
    const int64_t low = floorDiv(whole - slack + c, 2 * c);
    const int64_t high = floorDiv(whole + fractions + slack + c, 2 * c);
    if (low != high) return std::nullopt;
    return int32_t(low);
}

GroupRates winRates(const ShareTally& tally) {
    GroupRates rates;
    if (!tally.served) return rates;
    rates.reserve(tally.totals.size());
    for (const std::vector<double>& totals : tally.totals) {
        std::vector<int32_t>& list = rates.emplace_back();
        list.reserve(totals.size());
        for (double t : totals) list.push_back(winRate(t, tally.completions));
    }
    return rates;
}

} // namespace odds
