// The evaluator's seven lookup tables, indexed by a 13-bit rank mask and built at compile time from
// their rules. Together they take 5 * 8192 bytes + 2 * 8192 16-bit words = 73,728 bytes.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace odds {

inline constexpr int rankMaskCount = 8192;

namespace detail {

struct StraightWindow {
    uint32_t ranks;
    int8_t top;
};

// Five consecutive ranks ending at `top`.
constexpr StraightWindow runTo(int top) {
    return {0x1Fu << (top - 4), int8_t(top)};
}

inline constexpr std::array<StraightWindow, 10> standardWindows = {
    runTo(12), runTo(11), runTo(10), runTo(9), runTo(8),
    runTo(7),  runTo(6),  runTo(5),  runTo(4), StraightWindow{0x100F, 3}, // ace, deuce, three, four, five
};

inline constexpr std::array<StraightWindow, 6> shortDeckWindows = {
    runTo(12), runTo(11), runTo(10),
    runTo(9),  runTo(8),  StraightWindow{0x10F0, 7}, // ace, six, seven, eight, nine
};

template <std::size_t N>
constexpr bool holdsWindow(uint32_t m, const std::array<StraightWindow, N>& windows) {
    for (const auto& w : windows)
        if ((m & w.ranks) == w.ranks) return true;
    return false;
}

// The straight rule: the best top of a complete window; else -1 / -2 when one / several missing ranks
// complete a window; else -3 when some window holds three ranks of m; else 0.
template <std::size_t N>
constexpr int8_t straightEntry(uint32_t m, const std::array<StraightWindow, N>& windows) {
    int8_t best = 0;
    for (const auto& w : windows)
        if ((m & w.ranks) == w.ranks && w.top > best) best = w.top;
    if (best > 0) return best;
    int completing = 0;
    for (int r = 0; r < 13; ++r)
        if (!(m & (1u << r)) && holdsWindow(m | (1u << r), windows)) ++completing;
    if (completing == 1) return -1;
    if (completing >= 2) return -2;
    for (const auto& w : windows)
        if (std::popcount(m & w.ranks) >= 3) return -3;
    return 0;
}

// The mask of the k highest set bits of m (m itself when it has k or fewer).
constexpr uint16_t topRanks(uint32_t m, int k) {
    while (std::popcount(m) > k) m &= m - 1; // drop the lowest set bit
    return uint16_t(m);
}

template <class T, class F> constexpr std::array<T, rankMaskCount> buildTable(F rule) {
    std::array<T, rankMaskCount> t{};
    for (uint32_t m = 0; m < rankMaskCount; ++m) t[m] = rule(m);
    return t;
}

} // namespace detail

inline constexpr auto highestRankTable =
    detail::buildTable<int8_t>([](uint32_t m) { return int8_t(m ? 31 - std::countl_zero(m) : -1); });
inline constexpr auto lowestRankTable =
    detail::buildTable<int8_t>([](uint32_t m) { return int8_t(m ? std::countr_zero(m) : -1); });
inline constexpr auto rankCountTable =
    detail::buildTable<uint8_t>([](uint32_t m) { return uint8_t(std::popcount(m)); });
inline constexpr auto topFiveRanksTable =
    detail::buildTable<uint16_t>([](uint32_t m) { return detail::topRanks(m, 5); });
inline constexpr auto topThreeRanksTable =
    detail::buildTable<uint16_t>([](uint32_t m) { return detail::topRanks(m, 3); });
inline constexpr auto straightTable =
    detail::buildTable<int8_t>([](uint32_t m) { return detail::straightEntry(m, detail::standardWindows); });
// Any deuce to five in the mask rules out a short-deck straight.
inline constexpr auto shortDeckStraightTable = detail::buildTable<int8_t>(
    [](uint32_t m) { return (m & 0xF) ? int8_t(0) : detail::straightEntry(m, detail::shortDeckWindows); });

} // namespace odds
