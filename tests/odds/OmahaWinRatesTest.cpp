#include <gtest/gtest.h>

#include "CardText.h"
#include "WinRateRequests.h"
#include "WinRatesReference.h"
#include "odds/Odds.h"

using namespace odds;
using oddstest::cardsOf;
using oddstest::dealHands;
using oddstest::everyone;
using oddstest::hands;
using oddstest::knownOf;
using oddstest::RatesExample;
using oddstest::ratesOf;

TEST(OmahaWinRates, Refusals) {
    const struct {
        const char* name;
        WinRateEnumeration f;
        const char* board;
        std::vector<std::string> holes;
    } cases[] = {
        {"no player", omaha4WinRates, "2c 7s 9h", {}},
        {"one board card", omaha4WinRates, "2c", {"Ah Ad Kh Kd", "Qs Js Ts 9s"}},
        {"two board cards", omaha5WinRates, "2c 7s", {"Ah Ad Kh Kd 3c", "Qs Js Ts 9s 3d"}},
        {"five board cards", omaha6WinRates, "2c 7s 9h Tc Jc", {"Ah Ad Kh Kd 3c 4c", "Qs Js Ts 9s 3d 4d"}},
        {"four hole cards in five-card Omaha", omaha5WinRates, "", {"Ah Ad Kh Kd 3c", "Qs Js Ts 9s"}},
        {"five hole cards in four-card Omaha", omaha4WinRates, "", {"Ah Ad Kh Kd 3c", "Qs Js Ts 9s"}},
        {"six hole cards in five-card Omaha", omaha5WinRates, "", {"Ah Ad Kh Kd 3c 4c"}},
    };
    for (const auto& c : cases) EXPECT_TRUE(ratesOf(c.f, c.board, c.holes).empty()) << c.name;

    const std::vector<Card> flop = cardsOf("2c 7s 9h");
    const HoleLists two = hands({"Ah Ad Kh Kd", "Qs Js Ts 9s"});
    for (const PlayerGroups& groups :
         {PlayerGroups{}, PlayerGroups{{0, 1}, {}}, PlayerGroups{{0, 2}}, PlayerGroups{{-1}}})
        EXPECT_TRUE(omaha4WinRates(flop, knownOf(flop, two), two, groups).empty());
}

TEST(OmahaWinRates, NeedsFiveCardsToCompleteTheBoard) {
    // Twelve four-card hands leave 4 cards: refused. Eleven leave 8: C(8, 5) = 56 boards.
    HoleLists holes = dealHands(fullDeck, 12, 4);
    EXPECT_TRUE(omaha4WinRates({}, knownOf({}, holes), holes, everyone(12)).empty());
    holes.pop_back();
    std::vector<HolePairMasks> pairs;
    for (const auto& h : holes) pairs.push_back(makeHolePairMasks(h));
    const ShareTally tally = omahaShareTally({}, knownOf({}, holes), pairs, everyone(11));
    EXPECT_EQ(tally.completions, 56u);
    EXPECT_EQ(tally, reference::omahaTally(4, {}, knownOf({}, holes), holes, everyone(11)));
}

TEST(OmahaWinRates, EdgeExamples) {
    const RatesExample cases[] = {
        {"one player wins everything", omaha4WinRates, "", {"As Ah Ks Kh"}, {10000}},
        // The same four ranks, one card of each suit per hand: no flush, equal values on every board.
        {"two tie on every board", omaha4WinRates, "", {"As Kh Qd Jc", "Ah Kd Qc Js"}, {5000, 5000}},
        {"three tie on every board",
         omaha4WinRates,
         "",
         {"As Kh Qd Jc", "Ah Kd Qc Js", "Ad Kc Qs Jh"},
         {3333, 3333, 3333}},
        // Four hearts on the board and one in the hand make no flush (two hole cards, three board
        // cards), while two hearts in the hand do, whatever the river.
        {"exactly two hole cards", omaha4WinRates, "Ah Kh Qh Jh", {"Th 2c 3d 4s", "2h 3h 7c 8d"}, {0, 10000}},
        // Nine five-card hands and a four-card board leave three rivers.
        {"nine players, three rivers",
         omaha5WinRates,
         "8s 4c 5h Qc",
         {"Th 7d 6d 3d Jh", "9h Qh 7s 3c 2d", "6c 6s 3h Kd 7c", "Tc 7h Ad Kh 9d", "4s 5s As 3s Qd",
          "9c Kc 4h 5c Td", "Jd Ts Ac 9s 8c", "4d 6h Js 8d Ks", "Ah 8h 2h 5d 2c"},
         {1667, 0, 1667, 0, 3333, 0, 3333, 0, 0}},
        {"nine players, one wins two rivers",
         omaha5WinRates,
         "Jc 4d Kd Qh",
         {"3s As 6c Js 5h", "Ac 6h Tc Jh Qs", "9s 6d 2h Qc 9h", "2d 4s Ks 6s 7h", "2c Ts 3h Kc Ad",
          "5s 9d Jd 4c Kh", "8s 5c Td 8h 7c", "Th 2s 8d 8c Qd", "7s Ah 9c 5d 4h"},
         {0, 1667, 0, 0, 1667, 0, 0, 6667, 0}},
    };
    for (const RatesExample& c : cases)
        EXPECT_EQ(ratesOf(c.enumeration, c.board, c.holes), GroupRates{c.expected}) << c.name;
}

TEST(OmahaWinRates, SharedCardsAndEmptyPairLists) {
    // A card in two hands is left out of the unseen cards once and counts in both.
    const std::vector<Card> flop = cardsOf("2c 7s 9h");
    const HoleLists shared = hands({"Ah Ad Kh Kd", "Ah Qs Js Ts"});
    const GroupRates r = omaha4WinRates(flop, knownOf(flop, shared), shared, everyone(2));
    EXPECT_EQ(r,
              reference::ratesOf(reference::omahaTally(4, flop, knownOf(flop, shared), shared, everyone(2))));
    EXPECT_EQ(omahaShareTally(flop, knownOf(flop, shared),
                              {makeHolePairMasks(shared[0]), makeHolePairMasks(shared[1])}, everyone(2))
                  .completions,
              uint64_t(42 * 41 / 2)); // 52 - 3 board cards - 7 distinct hole cards

    // A player without pairs has the value 0: he shares only with others who have none.
    const HolePairMasks none, some = makeHolePairMasks(cardsOf("Ah Ad Kh Kd"));
    EXPECT_EQ(omahaWinRates(flop, knownOf(flop, {}), {none, some}, everyone(2)), (GroupRates{{0, 10000}}));
    EXPECT_EQ(omahaWinRates(flop, knownOf(flop, {}), {none, none}, everyone(2)), (GroupRates{{5000, 5000}}));
    EXPECT_EQ(omahaWinRates({}, knownOf({}, {}), {none, some}, everyone(2)), (GroupRates{{0, 10000}}));
}

// Published figures of independent calculators: AsAhKsKh wins 61.4774% and ties 0.0079% against
// JdTd9c8c over the 1,086,008 boards.
TEST(OmahaWinRates, KnownPreflopResult) {
    const HoleLists holes = hands({"As Ah Ks Kh", "Jd Td 9c 8c"});
    const ShareTally tally = omahaShareTally(
        {}, knownOf({}, holes), {makeHolePairMasks(holes[0]), makeHolePairMasks(holes[1])}, everyone(2));
    ASSERT_TRUE(tally.served);
    EXPECT_EQ(tally.completions, 1086008u);
    EXPECT_NEAR(100.0 * tally.totals[0][0] / 1086008, 61.4774 + 0.0079 / 2, 0.0001);
    EXPECT_EQ(winRates(tally), (GroupRates{{6148, 3852}}));
}
