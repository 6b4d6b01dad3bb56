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

TEST(TwoCardWinRates, Refusals) {
    const HoleLists two = hands({"Ah Ad", "Kh Kd"});
    const std::vector<Card> flop = cardsOf("2c 7s 9h");
    const struct {
        const char* name;
        std::vector<Card> board;
        HoleLists holes;
        PlayerGroups groups;
    } cases[] = {
        {"no player", flop, {}, {{}}},
        {"no group", flop, two, {}},
        {"one board card", cardsOf("2c"), two, {{0, 1}}},
        {"two board cards", cardsOf("2c 7s"), two, {{0, 1}}},
        {"five board cards", cardsOf("2c 7s 9h Tc Jc"), two, {{0, 1}}},
        {"an empty group", flop, two, {{0, 1}, {}}},
        {"a member below 0", flop, two, {{0, -1}}},
        {"a member past the players", flop, two, {{0, 2}}},
        {"one hole card", flop, hands({"Ah Ad", "Kh"}), {{0, 1}}},
        {"three hole cards", flop, hands({"Ah Ad 3c", "Kh Kd"}), {{0, 1}}},
    };
    for (WinRateEnumeration f : {holdemWinRates, shortDeckWinRates})
        for (const auto& c : cases)
            EXPECT_TRUE(f(c.board, knownOf(c.board, c.holes), c.holes, c.groups).empty()) << c.name;
}

TEST(TwoCardWinRates, NeedsFiveCardsToCompleteTheBoard) {
    // 24 Hold'em players leave 4 unseen cards: refused; 23 leave 6, so six completions. The short deck
    // runs out at 16 players.
    const struct {
        DeckRule deck;
        size_t refused;
        bool shortDeck;
    } cases[] = {{DeckRule::standard, 24, false}, {DeckRule::shortDeck, 16, true}};
    for (const auto& c : cases) {
        const HoleLists full = dealHands(deckOf(c.deck), c.refused, 2);
        EXPECT_FALSE(twoCardShareTally({}, knownOf({}, full), full, everyone(c.refused), c.deck).served);
        const HoleLists served = dealHands(deckOf(c.deck), c.refused - 1, 2);
        const PlayerGroups all = everyone(c.refused - 1);
        const ShareTally tally = twoCardShareTally({}, knownOf({}, served), served, all, c.deck);
        EXPECT_EQ(tally.completions, 6u);
        EXPECT_EQ(tally, reference::twoCardTally({}, knownOf({}, served), served, all, c.shortDeck));
    }
}

TEST(TwoCardWinRates, EdgeExamples) {
    const RatesExample cases[] = {
        {"one player wins everything", holdemWinRates, "", {"7c 2d"}, {10000}},
        {"one player, short deck", shortDeckWinRates, "6c 9d Ks", {"7c 8d"}, {10000}},
        // The river can only complete A-K-Q-J-T on the board or pair it; nobody makes a flush.
        {"two tie on every river", holdemWinRates, "Ah Kd Qc Js", {"2c 3d", "2d 3h"}, {5000, 5000}},
        {"three tie on every river",
         holdemWinRates,
         "Ah Kd Qc Js",
         {"2c 3d", "2d 3h", "2h 3c"},
         {3333, 3333, 3333}},
        // 44 rivers: 4d 9d wins with the 8 free diamonds (flush) and the 3 free fours (kings and fours),
        // ties with 7h and 7c (kings and sevens, queen kicker each): 11 + 2 / 2 = 12 of 44.
        {"turn: 11 won, 2 tied", holdemWinRates, "Kd Qd Kh 7s", {"4d 9d", "Td Jh"}, {2727, 7273}},
        // Ah Th hold a flush, Kd Qd a full house. Short deck: 28 rivers, the flush wins all but Kc
        // (four kings). Hold'em: 44 rivers, the full house wins all but Jh (royal flush).
        {"short deck: flush over full house",
         shortDeckWinRates,
         "Kh Qh 9h Ks",
         {"Ah Th", "Kd Qd"},
         {9643, 357}},
        {"Hold'em: full house over flush", holdemWinRates, "Kh Qh 9h Ks", {"Ah Th", "Kd Qd"}, {227, 9773}},
    };
    for (const RatesExample& c : cases)
        EXPECT_EQ(ratesOf(c.enumeration, c.board, c.holes), GroupRates{c.expected}) << c.name;
}

TEST(TwoCardWinRates, AcceptsDuplicateCards) {
    // Ten players holding the same two cards tie on every completion: a share of 1/10 each, beyond
    // the nine shares of tieShares.
    const HoleLists same(10, cardsOf("Ah Kd"));
    const std::vector<Card> turn = cardsOf("2c 7s 9h Tc");
    EXPECT_EQ(holdemWinRates(turn, knownOf(turn, same), same, everyone(10)),
              GroupRates{std::vector<int32_t>(10, 1000)});
    // A hole card also on the board counts once.
    const HoleLists onBoard = hands({"2c 7d", "Ah Ad"});
    const auto tally =
        twoCardShareTally(turn, knownOf(turn, onBoard), onBoard, everyone(2), DeckRule::standard);
    EXPECT_EQ(tally.completions, 45u); // 52 - 4 board - 3 distinct hole cards
    EXPECT_EQ(tally, reference::twoCardTally(turn, knownOf(turn, onBoard), onBoard, everyone(2), false));
}

// Published figures of independent calculators, over all 1,712,304 boards: AhAd wins 82.3648% and
// ties 0.5436% against KhKd; the rates alone for AsKs against QdQc.
TEST(TwoCardWinRates, KnownPreflopResults) {
    const HoleLists aces = hands({"Ah Ad", "Kh Kd"});
    const ShareTally tally = twoCardShareTally({}, knownOf({}, aces), aces, everyone(2), DeckRule::standard);
    ASSERT_TRUE(tally.served);
    EXPECT_EQ(tally.completions, 1712304u);
    EXPECT_NEAR(100.0 * tally.totals[0][0] / 1712304, 82.3648 + 0.5436 / 2, 0.0001);
    EXPECT_EQ(winRates(tally), (GroupRates{{8264, 1736}}));

    const HoleLists suited = hands({"As Ks", "Qd Qc"});
    EXPECT_EQ(holdemWinRates({}, knownOf({}, suited), suited, everyone(2)), (GroupRates{{4621, 5379}}));
}
