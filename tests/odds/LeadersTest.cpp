#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "CardText.h"
#include "ReferenceTables.h"
#include "odds/Odds.h"

using namespace odds;
using oddstest::cardsOf;
using oddstest::playersOf;

namespace {

const GameFlags holdem = {};
const GameFlags shortDeckGame = {{"is_short_deck", true}};
const GameFlags omaha = {{"is_plo", true}};
const GameFlags omahaShortDeck = {{"is_plo", true}, {"is_short_deck", true}};

std::vector<int64_t> sorted(std::vector<int64_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(FindLeaders, Cases) {
    const struct {
        const char* what;
        GameFlags flags;
        const char* board;
        std::vector<std::pair<int64_t, const char*>> players;
        std::vector<int64_t> leaders; // sorted
    } cases[] = {
        {"no players", holdem, "2c 7d 9h", {}, {}},
        {"three hole cards are worth nothing", holdem, "2c 7d 9h", {{1, "As Ad Ks"}, {2, "3c 4d"}}, {2}},
        {"nobody valued: all tie", holdem, "2c 7d 9h", {{1, "As"}, {2, "Ks Kd Kh"}, {3, ""}}, {1, 2, 3}},
        {"is_plo5 alone is Hold'em", {{"is_plo5", true}}, "6c 7d 8h", {{1, "As 9d"}, {2, "Ks Kd"}}, {2}},
        {"is_plo5 alone with short deck is short-deck Hold'em",
         {{"is_plo5", true}, {"is_short_deck", true}},
         "6c 7d 8h",
         {{1, "As 9d"}, {2, "Ks Kd"}},
         {1}},
        {"is_plo5 alone: five hole cards are worth nothing",
         {{"is_plo5", true}},
         "6c 7d 8h",
         {{1, "As Ad Ah Ks Kd"}, {2, "2s 3s 4d 5d Jc"}},
         {1, 2}},
        {"all three Omaha flags: five cards, six are worth nothing",
         {{"is_plo", true}, {"is_plo5", true}, {"is_plo6", true}},
         "2c 7d 9h",
         {{1, "As Ad Ah Ks Kd Kh"}, {2, "3c 4d 5s Jc Qd"}},
         {2}},
        {"is_plo6 without is_plo5",
         {{"is_plo", true}, {"is_plo6", true}},
         "2c 7d 9h",
         {{1, "As Ad Ah Ks Kd Kh"}, {2, "3c 4d 5s Jc Qd"}},
         {1}},
        {"Omaha three-card board is used whole",
         omaha,
         "Ah Kh Qh",
         {{1, "Jh Th 2c 3d"}, {2, "As Ad 2s 3s"}},
         {1}},
        {"Omaha empty board: a pocket pair leads", omaha, "", {{1, "2c 2d 9h Kh"}, {2, "As Kd Qh Jc"}}, {1}},
        {"Omaha four suited board cards and one in hand: no flush",
         omaha,
         "2h 5h 9h Kh",
         {{1, "Ah 8c 8d 3s"}, {2, "Tc Td 3c 4s"}},
         {2}},
        {"Hold'em: the same cards make the flush", holdem, "2h 5h 9h Kh", {{1, "Ah 8c"}, {2, "Tc Td"}}, {1}},
        {"Omaha short deck: A-6-7-8-9 is no straight",
         omahaShortDeck,
         "6c 7d 8h Kc Ks",
         {{1, "As 9d 2c 3c"}, {2, "Qs Qd 2d 3d"}},
         {2}},
        {"Omaha short deck: a flush leads a full house",
         omahaShortDeck,
         "Ah Kh 7h 7c 9s",
         {{1, "Qh Jh 2c 3d"}, {2, "7s Ks 2d 3s"}},
         {1}},
        {"Omaha standard order: the full house leads",
         omaha,
         "Ah Kh 7h 7c 9s",
         {{1, "Qh Jh 2c 3d"}, {2, "7s Ks 2d 3s"}},
         {2}},
        {"short-deck Hold'em: a flush leads a full house",
         shortDeckGame,
         "Ah Kh 7h 7c 9s",
         {{1, "Qh Jh"}, {2, "7s Ks"}},
         {1}},
        {"equal values tie, the worse hand does not",
         holdem,
         "Ac Kd Qh Js 9c",
         {{1, "Ts 2d"}, {2, "Th 3d"}, {3, "Ah Ad"}},
         {1, 2}},
        {"a shared uid leads twice",
         holdem,
         "Ac Kd Qh Js 9c",
         {{5, "Ts 2d"}, {5, "Th 3d"}, {6, "Ah Ad"}},
         {5, 5}},
        {"unknown flags count for nothing",
         {{"is_flop", true}, {"is_plo ", true}},
         "2c 7d 9h",
         {{1, "As Ad"}, {2, "Ks Kd Kh Kc"}},
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sorted(findLeaders(c.flags, cardsOf(c.board), playersOf(c.players))), c.leaders);
    }
}

TEST(HandValues, WrongHoleCountsAreWorthNothing) {
    const std::vector<Card> board = cardsOf("2c 7d 9h Ks");
    const std::string deck = "As Ad Ah Ac Qs Qd Qh";
    for (size_t n = 0; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const std::vector<Card> hole = cardsOf(deck.substr(0, n * 3));
        EXPECT_EQ(holdemHandValue(board, hole) != 0, n == 2);
        EXPECT_EQ(shortDeckHandValue(board, hole) != 0, n == 2);
        EXPECT_EQ(omaha4HandValue(board, hole) != 0, n == 4);
        EXPECT_EQ(omaha5HandValue(board, hole) != 0, n == 5);
        EXPECT_EQ(omaha6HandValue(board, hole) != 0, n == 6);
    }
}

TEST(HandValues, CardsNamedTwiceCountOnce) {
    EXPECT_EQ(holdemHandValue(cardsOf("As Kd 7h"), cardsOf("As 2c")),
              evaluateStandardHand(cardsMask(cardsOf("As Kd 7h 2c"))));
    // The ace in the hand and on the board is one card, not a pair.
    EXPECT_EQ(omahaBestValue(cardsOf("As Kd 7h"), makeHolePairMasks(cardsOf("As 2c 3d 4h"))),
              evaluateStandardHand(cardsMask(cardsOf("As Kd 7h 4h 3d"))));
}

TEST(OmahaBestValue, BoardSets) {
    const HolePairMasks pairs = makeHolePairMasks(cardsOf("Ah 8c 8d 3s"));
    // Four or five board cards: exactly three of them, so four hearts on the board make no flush.
    EXPECT_EQ(omahaBestValue(cardsOf("2h 5h 9h Kh"), pairs).category(), OnePair);
    EXPECT_EQ(omahaBestValue(cardsOf("2h 5h 9h Kh Qc"), pairs).category(), OnePair);
    // Six cards are used whole with each pair: the one heart now completes a flush.
    EXPECT_EQ(omahaBestValue(cardsOf("2h 5h 9h Kh Qc 7d"), pairs),
              evaluateStandardHand(cardsMask(cardsOf("2h 5h 9h Kh Qc 7d Ah 8c"))));
    // Fewer than four are used whole too; an empty board leaves each pair alone.
    EXPECT_EQ(omahaBestValue(cardsOf("8h"), pairs).category(), ThreeOfAKind);
    EXPECT_EQ(omahaBestValue({}, pairs), evaluateStandardHand(cardsMask(cardsOf("8c 8d"))));
    EXPECT_EQ(omahaBestValue(cardsOf("2h 5h 9h"), {}), 0);
}

// Every player's value and the leaders against the slow valuation, on random tables of every variant
// and every board size the reference evaluator covers.
TEST(FindLeaders, MatchesReferenceOnRandomTables) {
    std::mt19937_64 rng(103);
    for (const reference::Variant& variant : reference::variants()) {
        SCOPED_TRACE(variant.name);
        const HandRule rule = handRuleFor(variant.flags);
        for (size_t boardSize = 0; boardSize <= 5; ++boardSize) {
            for (int round = 0; round < 60; ++round) {
                const size_t playerCount = 1 + rng() % 6;
                const reference::Table table = reference::randomTable(rng, variant, boardSize, playerCount);
                std::vector<int32_t> values;
                for (const PlayerHand& p : table.players) {
                    values.push_back(reference::playerValue(variant, table.board, p.holeCards));
                    ASSERT_EQ(playerHandValue(rule, table.board, p.holeCards), values.back());
                }
                std::vector<int64_t> expected;
                for (size_t i : reference::leaderPositions(variant, values))
                    expected.push_back(table.players[i].uid);
                ASSERT_EQ(sorted(findLeaders(variant.flags, table.board, table.players)), sorted(expected));
            }
        }
    }
}
