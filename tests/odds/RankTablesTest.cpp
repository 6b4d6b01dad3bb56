#include <gtest/gtest.h>

#include <map>

#include "odds/Odds.h"

using namespace odds;

namespace {

std::map<int, int> entryCounts(const std::array<int8_t, rankMaskCount>& table) {
    std::map<int, int> counts;
    for (int8_t e : table) ++counts[e > 0 ? 1 : e];
    return counts;
}

} // namespace

TEST(RankTables, StraightTableCounts) {
    const std::map<int, int> standard = {{1, 1378}, {-1, 1762}, {-2, 1782}, {-3, 2593}, {0, 677}};
    const std::map<int, int> shortDeckCounts = {{1, 56}, {-1, 110}, {-2, 65}, {-3, 185}, {0, 7776}};
    EXPECT_EQ(entryCounts(straightTable), standard);
    EXPECT_EQ(entryCounts(shortDeckStraightTable), shortDeckCounts);
}

TEST(RankTables, TellingStraightEntries) {
    const struct {
        int mask, standard, shortDeck;
    } cases[] = {
        {0x100F, 3, 0}, {0x1F, 4, 0},   {0xFE, 7, 0},     {0x1F00, 12, 12}, {0xF, -2, 0},
        {0x17, -1, 0},  {0x7, -3, 0},   {0x1800, 0, 0},   {0x10F0, -2, 7},  {0x1F0, 8, 8},
        {0x1F8, 8, 0},  {0xF0, -2, -2}, {0x1070, -3, -1},
    };
    for (auto c : cases) {
        EXPECT_EQ(straightTable[c.mask], c.standard) << std::hex << c.mask;
        EXPECT_EQ(shortDeckStraightTable[c.mask], c.shortDeck) << std::hex << c.mask;
    }
}

// Recomputes every entry of the bit tables by walking the bits one at a time.
TEST(RankTables, BitTablesFollowTheirRules) {
    for (int m = 0; m < rankMaskCount; ++m) {
        int highest = -1, lowest = -1, count = 0;
        std::vector<int> bitsDown;
        for (int r = 12; r >= 0; --r)
            if (m & (1 << r)) {
                if (highest < 0) highest = r;
                lowest = r;
                ++count;
                bitsDown.push_back(r);
            }
        int top5 = 0, top3 = 0;
        for (size_t i = 0; i < bitsDown.size(); ++i) {
            if (i < 5) top5 |= 1 << bitsDown[i];
            if (i < 3) top3 |= 1 << bitsDown[i];
        }
        ASSERT_EQ(highestRankTable[m], highest) << m;
        ASSERT_EQ(lowestRankTable[m], lowest) << m;
        ASSERT_EQ(rankCountTable[m], count) << m;
        ASSERT_EQ(topFiveRanksTable[m], top5) << m;
        ASSERT_EQ(topThreeRanksTable[m], top3) << m;
    }
}

TEST(RankTables, SizeIsTheSpecifiedBudget) {
    const size_t bytes = sizeof(highestRankTable) + sizeof(lowestRankTable) + sizeof(rankCountTable) +
                         sizeof(topFiveRanksTable) + sizeof(topThreeRanksTable) + sizeof(straightTable) +
                         sizeof(shortDeckStraightTable);
    EXPECT_EQ(bytes, 73728u);
}
