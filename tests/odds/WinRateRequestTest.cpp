#include <gtest/gtest.h>

#include "CardText.h"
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
    using Enumeration =
        GroupRates (*)(const std::vector<Card>&, CardMask, const HoleLists&, const PlayerGroups&);
    const struct {
        const char* name;
        Enumeration enumeration;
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
            const std::vector<Card> board = cardtext::cardsOf(boardText);
            for (size_t players = 2; players <= 3; ++players) {
                const HoleLists holes = cardtext::hands(
                    std::vector<std::string>(variant.holes.begin(), variant.holes.begin() + players));
                PlayerGroups groups(1);
                for (size_t p = 0; p < players; ++p) groups[0].push_back(int32_t(p));
                const GroupRates withCards =
                    variant.enumeration(board, cardtext::knownOf(board, holes), holes, groups);
                ASSERT_EQ(withCards.size(), 1u) << variant.name << " [" << boardText << "] " << players;
                EXPECT_EQ(variant.enumeration(board, 0, holes, groups), withCards)
                    << variant.name << " [" << boardText << "] " << players;
            }
        }
    }
}
