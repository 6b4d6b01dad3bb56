#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "CardText.h"
#include "WinRateRequests.h"
#include "odds/Odds.h"

using namespace odds;

namespace {

std::vector<HandValue> valuesOf(std::initializer_list<int32_t> vs) {
    std::vector<HandValue> out;
    for (int32_t v : vs) out.push_back(HandValue(v));
    return out;
}

const int32_t flush = makeHandValue(Flush, 0, 0, 0x1F00);
const int32_t fullHouse = makeHandValue(FullHouse, 3, 2, 0);
const int32_t pair = makeHandValue(OnePair, 5, 0, 0x7);

} // namespace

TEST(AddPotShares, SharesEachGroupAmongItsBest) {
    const struct {
        const char* name;
        std::vector<HandValue> values;
        PlayerGroups groups;
        bool shortDeckRule;
        ShareTotals expected;
    } cases[] = {
        {"sole winner", valuesOf({pair, flush, pair}), {{0, 1, 2}}, false, {{0, 1, 0}}},
        {"two tie", valuesOf({flush, pair, flush}), {{0, 1, 2}}, false, {{0.5, 0, 0.5}}},
        {"three tie", valuesOf({pair, pair, pair}), {{0, 1, 2}}, false, {{1.0 / 3, 1.0 / 3, 1.0 / 3}}},
        {"groups judged apart", valuesOf({pair, flush, pair}), {{0, 2}, {1, 0}}, false, {{0.5, 0.5}, {1, 0}}},
        {"full house above flush", valuesOf({flush, fullHouse}), {{0, 1}}, false, {{0, 1}}},
        {"short deck: flush above full house", valuesOf({flush, fullHouse}), {{0, 1}}, true, {{1, 0}}},
        {"a player named twice ties with himself",
         valuesOf({pair, flush}),
         {{1, 0, 1}},
         false,
         {{0.5, 0, 0.5}}},
        // Beyond the nine shares of tieShares the share is 1/k computed directly.
        {"ten tie",
         valuesOf({pair}),
         {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
         false,
         {std::vector<double>(10, 1.0 / 10)}},
        {"all without value tie", valuesOf({0, 0}), {{0, 1}}, false, {{0.5, 0.5}}},
    };
    for (const auto& c : cases) {
        ShareTotals totals;
        for (const auto& g : c.groups) totals.emplace_back(g.size(), 0.0);
        EXPECT_TRUE(addPotShares(c.values, c.groups, totals, c.shortDeckRule)) << c.name;
        EXPECT_EQ(totals, c.expected) << c.name;
    }
}

TEST(AddPotShares, StopsAtTheFirstEmptyGroup) {
    const PlayerGroups groups{{0, 1}, {}, {1}};
    ShareTotals totals{{0, 0}, {}, {0}};
    EXPECT_FALSE(addPotShares(valuesOf({flush, pair}), groups, totals, false));
    EXPECT_EQ(totals, (ShareTotals{{1, 0}, {}, {0}}));

    ShareTotals none;
    EXPECT_TRUE(addPotShares(valuesOf({flush}), {}, none, false));
}

TEST(WinRate, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(winRate(12.0, 44), 2727);     // 2727.27...
    EXPECT_EQ(winRate(1.0, 20000), 1);      // exactly 0.5
    EXPECT_EQ(winRate(3.0, 40000), 1);      // 0.75
    EXPECT_EQ(winRate(44.0 / 3, 44), 3333); // three players tying every completion
    EXPECT_EQ(winRate(1712304.0, 1712304), 10000);
}

TEST(CompletionCount, FollowsTheBoard) {
    EXPECT_EQ(completionCount(0, 48), 1712304u);
    EXPECT_EQ(completionCount(0, 52), 2598960u);
    EXPECT_EQ(completionCount(0, 5), 1u);
    EXPECT_EQ(completionCount(3, 45), 990u);
    EXPECT_EQ(completionCount(4, 44), 44u);
}

// Every enumeration adds the board and the hole cards to the known cards itself: called with an empty
// known mask it gives, to the last unit, the rates it gives with them in the mask.
TEST(WinRateRequest, EnumerationsAddTheBoardAndTheHoleCardsToTheKnownCards) {
    const struct {
        const char* name;
        WinRateEnumeration enumeration;
        std::vector<std::string> holes;
    } variants[] = {
        {"hold'em", holdemWinRates, {"As Kd", "Qh Qc", "7s 2d"}},
        {"short deck", shortDeckWinRates, {"As Kd", "Qh Qc", "7s 6d"}},
        {"omaha 4", omaha4WinRates, {"As Kd Qh Jc", "Th Tc 9s 8d", "7s 7d 6h 6c"}},
        {"omaha 5", omaha5WinRates, {"As Kd Qh Jc Ts", "Th Tc 9s 8d 8c", "7s 7d 6h 6c 9h"}},
        {"omaha 6", omaha6WinRates, {"As Kd Qh Jc Ts 9s", "Th Tc 9d 8d 8c 8h", "7s 7d 6h 6c 9h 9c"}},
    };
    const std::vector<std::string> boards = {"", "Ac Kh 8s", "Ac Kh 8s 6s"};
    for (const auto& variant : variants) {
        for (const std::string& boardText : boards) {
            const std::vector<Card> board = oddstest::cardsOf(boardText);
            for (size_t players = 2; players <= 3; ++players) {
                const HoleLists holes = oddstest::hands(
                    std::vector<std::string>(variant.holes.begin(), variant.holes.begin() + players));
                const PlayerGroups groups = oddstest::everyone(players);
                const GroupRates withCards =
                    variant.enumeration(board, oddstest::knownOf(board, holes), holes, groups);
                ASSERT_EQ(withCards.size(), 1u) << variant.name << " [" << boardText << "] " << players;
                EXPECT_EQ(variant.enumeration(board, 0, holes, groups), withCards)
                    << variant.name << " [" << boardText << "] " << players;
            }
        }
    }
}

namespace {

// The total a member's shares reach when added one by one in the given order of tie sizes.
double sumInOrder(const std::vector<size_t>& order) {
    double total = 0.0;
    for (size_t t : order) total += tieShare(t);
    return total;
}

} // namespace

TEST(CountedWinRate, SettlesExactSharesAndRefusesHalves) {
    // Shares of 1 and 1/2 add up exactly: a rate of exactly a half is rounded away from zero.
    EXPECT_EQ(countedWinRate({0, 1}, 10000), 1);      // 0.5
    EXPECT_EQ(countedWinRate({1, 1}, 3), 5000);       // 1.5 of 3
    EXPECT_EQ(countedWinRate({1, 1}, 16), 938);       // 937.5
    EXPECT_EQ(countedWinRate({0, 0, 0, 1}, 5000), 1); // 1/4 share: 0.5
    EXPECT_EQ(countedWinRate({3, 0}, 3), 10000);
    EXPECT_EQ(countedWinRate({0, 0}, 7), 0);
    // Thirds: far from a half, the rate is the exact one; exactly on a half (three shares of 1/3 are
    // 1, and 10000 / 20000 = 0.5), the counts cannot tell how the in-order sum rounds.
    EXPECT_EQ(countedWinRate({0, 0, 44}, 44), 3333);
    EXPECT_EQ(countedWinRate({0, 0, 3}, 20000), std::nullopt);
    EXPECT_EQ(countedWinRate({2, 0, 3}, 60000), std::nullopt); // 3 / 60000 = 0.5
    EXPECT_EQ(countedWinRate({0, 0, 0, 0, 5}, 20000), std::nullopt);
    // Ten and more tied members take 1/k computed directly.
    EXPECT_EQ(countedWinRate({0, 0, 0, 0, 0, 0, 0, 0, 0, 10}, 10), 1000);
}

// Random counts over few completions, where halves are common: whenever the counts settle a rate, the
// shares summed in any order round to it.
TEST(CountedWinRate, AgreesWithTheSharesSummedInAnyOrder) {
    std::mt19937_64 rng(13);
    int settled = 0, unsettled = 0;
    for (int i = 0; i < 20000; ++i) {
        const size_t sizes = 1 + rng() % 12;
        std::vector<int64_t> ties(sizes, 0);
        std::vector<size_t> order;
        const size_t additions = rng() % 40;
        for (size_t a = 0; a < additions; ++a) {
            const size_t t = 1 + rng() % sizes;
            ++ties[t - 1];
            order.push_back(t);
        }
        const uint64_t completions = std::max<uint64_t>(additions, 1) + rng() % 3 * (rng() % 20000);
        const std::optional<int32_t> rate = countedWinRate(ties, completions);
        if (!rate) {
            ++unsettled;
            continue;
        }
        ++settled;
        for (int shuffle = 0; shuffle < 4; ++shuffle) {
            std::shuffle(order.begin(), order.end(), rng);
            ASSERT_EQ(winRate(sumInOrder(order), completions), *rate) << "case " << i;
        }
    }
    EXPECT_GT(settled, 1000);
    EXPECT_GT(unsettled, 10);
}
