#include <gtest/gtest.h>

#include "CardText.h"
#include "WinRateRequests.h"
#include "odds/Odds.h"

using namespace odds;
using oddstest::cardsOf;
using oddstest::everyone;
using oddstest::hands;
using oddstest::knownOf;

namespace {

// A flop and hole lists of 2, 4, 5 and 6 cards, chosen so that Hold'em and short deck differ.
const std::vector<Card> flop = cardsOf("9h Tc Jh");
const std::map<size_t, HoleLists> holesBySize = {
    {2, hands({"Ah 6h", "Kd Qd", "8s 8c"})},
    {4, hands({"Ah 6h Kd Qd", "8s 8c 7d 7s"})},
    {5, hands({"Ah 6h Kd Qd 2c", "8s 8c 7d 7s 3c"})},
    {6, hands({"Ah 6h Kd Qd 2c 3h", "8s 8c 7d 7s 3c 4d"})},
};

GroupRates direct(WinRateEnumeration f, const HoleLists& holes) {
    return f(flop, knownOf(flop, holes), holes, everyone(holes.size()));
}

} // namespace

TEST(ComputeWinRates, FlagsPickTheGame) {
    const struct {
        GameFlags flags;
        WinRateEnumeration expected;
        size_t holeCount;
    } cases[] = {
        {{}, holdemWinRates, 2},
        {{{"is_flop", true}}, holdemWinRates, 2},
        {{{"is_short_deck", true}}, shortDeckWinRates, 2},
        {{{"is_plo5", true}}, holdemWinRates, 2},
        {{{"is_plo6", true}, {"is_short_deck", true}}, shortDeckWinRates, 2},
        {{{"is_plo", true}}, omaha4WinRates, 4},
        {{{"is_plo", true}, {"is_short_deck", true}}, omaha4WinRates, 4},
        {{{"is_plo", true}, {"is_plo5", true}}, omaha5WinRates, 5},
        {{{"is_plo", true}, {"is_plo6", true}}, omaha6WinRates, 6},
        {{{"is_plo", true}, {"is_plo5", true}, {"is_plo6", true}}, omaha5WinRates, 5},
        // Only the presence of a key counts, not its value.
        {{{"is_plo", false}}, omaha4WinRates, 4},
    };
    EXPECT_NE(direct(holdemWinRates, holesBySize.at(2)), direct(shortDeckWinRates, holesBySize.at(2)));
    for (const auto& c : cases)
        for (const auto& [size, holes] : holesBySize) {
            const std::vector<int32_t> r = computeWinRates(c.flags, flop, holes);
            if (size == c.holeCount) {
                ASSERT_EQ(r.size(), holes.size());
                EXPECT_EQ(GroupRates{r}, direct(c.expected, holes));
            } else {
                EXPECT_TRUE(r.empty()) << size << " hole cards";
            }
        }
}

TEST(ComputeWinRates, RefusalsGiveAnEmptyList) {
    EXPECT_TRUE(computeWinRates({}, flop, {}).empty());
    EXPECT_TRUE(computeWinRates({{"is_plo", true}}, {}, {}).empty());
    EXPECT_TRUE(computeWinRates({}, cardsOf("9h Tc"), hands({"Ah Ad", "Kh Kd"})).empty());
    EXPECT_TRUE(computeWinRates({}, flop, hands({"Ah Ad", "Kh Kd Qh"})).empty());
}

TEST(ComputeWinRates, OneRatePerPlayerInOrder) {
    // Three players on the turn: the flush draw 6h 5h, the set 7s 7c and the overpair Ad As.
    const std::vector<Card> turn = cardsOf("7h 2h Kc 9h");
    const HoleLists holes = hands({"6h 5h", "7s 7c", "Ad As"});
    const std::vector<int32_t> r = computeWinRates({}, turn, holes);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(GroupRates{r}, holdemWinRates(turn, knownOf(turn, holes), holes, {{0, 1, 2}}));
    // Reversed hole lists give reversed rates.
    const std::vector<int32_t> back = computeWinRates({}, turn, {holes[2], holes[1], holes[0]});
    EXPECT_EQ(back, (std::vector<int32_t>{r[2], r[1], r[0]}));
}
