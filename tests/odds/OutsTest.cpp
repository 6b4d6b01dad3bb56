#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "CardText.h"
#include "ReferenceTables.h"
#include "odds/Odds.h"

using namespace odds;
using oddstest::cardsOf;
using oddstest::codeOf;
using oddstest::playersOf;

namespace {

const GameFlags holdem = {};
const GameFlags omaha = {{"is_plo", true}};

// An outs map in uid order, each record as one line of text, so that failures show the difference.
std::map<int64_t, std::string> describe(const OutsMap& outs) {
    std::map<int64_t, std::string> lines;
    for (const auto& [uid, record] : outs) {
        std::ostringstream line;
        line << "lead " << record.leadStatus << (record.riverHasOuts ? " river" : "") << " win";
        for (int32_t code : record.winOuts) line << ' ' << std::hex << code << std::dec;
        line << " chop";
        for (int32_t code : record.chopOuts) line << ' ' << std::hex << code << std::dec;
        lines[uid] = line.str();
    }
    return lines;
}

bool contains(const std::vector<int32_t>& list, int32_t code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// The codes that may come next, written out from the rule: every code in table order, less the deuces to
// fives in short deck, less the seen cards.
std::vector<int32_t> candidateCodes(const GameFlags& flags, const std::vector<Card>& board,
                                    const std::vector<PlayerHand>& players) {
    std::set<int> seen;
    for (Card c : board) seen.insert(c.index);
    for (const PlayerHand& p : players)
        for (Card c : p.holeCards) seen.insert(c.index);
    std::vector<int32_t> codes;
    for (int suit = 1; suit <= 4; ++suit)
        for (int rank = 2; rank <= 14; ++rank) {
            if (hasFlag(flags, "is_short_deck") && rank <= 5) continue;
            if (!seen.count((suit - 1) * 13 + rank - 2)) codes.push_back(suit * 256 + rank);
        }
    return codes;
}

Card cardOfCode(int32_t code) {
    return Card(uint8_t((code & 0xFF) - 2), uint8_t((code >> 8) - 1));
}

// The outs step by step: the leaders now, then the leaders after each candidate. Values come from the
// reference valuation while every hand has at most seven cards, else (or when asked) from the engine's
// own value of each whole board.
OutsMap expectedOuts(const reference::Variant& variant, const std::vector<Card>& board,
                     const std::vector<PlayerHand>& players, bool engineValues = false) {
    const HandRule rule = handRuleFor(variant.flags);
    auto leadersOn = [&](const std::vector<Card>& b) {
        std::vector<int32_t> values;
        for (const PlayerHand& p : players)
            values.push_back(b.size() <= 5 && !engineValues ? reference::playerValue(variant, b, p.holeCards)
                                                            : playerHandValue(rule, b, p.holeCards).value);
        return reference::leaderPositions(variant, values);
    };
    OutsMap outs;
    for (const PlayerHand& p : players) outs[p.uid] = OutsRecord{};
    if (players.empty()) return outs;
    const std::vector<size_t> now = leadersOn(board);
    for (size_t i : now) outs[players[i].uid].leadStatus = now.size() == 1 ? 1 : 3;
    for (int32_t code : candidateCodes(variant.flags, board, players)) {
        std::vector<Card> next = board;
        next.push_back(cardOfCode(code));
        const std::vector<size_t> leaders = leadersOn(next);
        for (size_t i : leaders)
            (leaders.size() == 1 ? outs[players[i].uid].winOuts : outs[players[i].uid].chopOuts)
                .push_back(code);
    }
    return outs;
}

// The runner-runner question asked the long way: the whole outs computation for every next card.
bool expectedRunnerRunner(const GameFlags& flags, const std::vector<Card>& board,
                          const std::vector<PlayerHand>& players, int64_t uid) {
    for (int32_t code : candidateCodes(flags, board, players)) {
        std::vector<Card> next = board;
        next.push_back(cardOfCode(code));
        const OutsMap outs = computeOuts(flags, next, players);
        const auto it = outs.find(uid);
        if (it != outs.end() && (!it->second.winOuts.empty() || !it->second.chopOuts.empty())) return true;
    }
    return false;
}

const reference::Variant& variantNamed(const std::string& name) {
    for (const auto& v : reference::variants())
        if (name == v.name) return v;
    throw std::invalid_argument(name);
}

} // namespace

TEST(ComputeOuts, NoPlayers) {
    EXPECT_TRUE(computeOuts(holdem, cardsOf("2c 7d 9h"), {}).empty());
    EXPECT_FALSE(hasRunnerRunnerOuts(holdem, cardsOf("2c 7d 9h"), {}, 0));
}

TEST(ComputeOuts, PlayerAloneWinsOnEveryCard) {
    const auto players = playersOf({{4, "As Kd"}});
    const OutsMap outs = computeOuts(holdem, cardsOf("2c 7d 9h"), players);
    ASSERT_EQ(outs.size(), 1u);
    const OutsRecord& r = outs.at(4);
    EXPECT_EQ(r.leadStatus, 1);
    EXPECT_FALSE(r.riverHasOuts);
    EXPECT_EQ(r.winOuts, candidateCodes(holdem, cardsOf("2c 7d 9h"), players));
    EXPECT_EQ(r.winOuts.size(), 47u);
    EXPECT_TRUE(r.chopOuts.empty());
}

// Where the candidates come from: every unseen code of the table, in table order; under "is_short_deck"
// never a deuce to five, seen or not. Each candidate lands exactly once as a win or as a chop.
TEST(ComputeOuts, Candidates) {
    const struct {
        const char* what;
        GameFlags flags;
        const char* board;
        std::vector<std::pair<int64_t, const char*>> players;
        size_t candidates;
    } cases[] = {
        {"Hold'em flop, two players", holdem, "2c 7d 9h", {{1, "As Kd"}, {2, "Qh Jh"}}, 45},
        {"short-deck flop, two players",
         {{"is_short_deck", true}},
         "6c 7d 9h",
         {{1, "As Kd"}, {2, "Qh Jh"}},
         29},
        {"short deck, a deuce on the board",
         {{"is_short_deck", true}},
         "2c 7d 9h",
         {{1, "As Kd"}, {2, "Qh Jh"}},
         30},
        {"short-deck flags with low cards in hand",
         {{"is_short_deck", true}},
         "6c 7d 9h",
         {{1, "3s 4d"}, {2, "Qh Jh"}},
         31},
        {"a hand of the wrong size still counts as seen",
         holdem,
         "2c 7d 9h",
         {{1, "As Kd Qd"}, {2, "Jh Th"}},
         44},
        {"Omaha flop, three players",
         omaha,
         "2c 7d 9h",
         {{1, "As Kd Qd Jd"}, {2, "Jh Th 3c 4c"}, {3, "5s 5d 8c 8h"}},
         37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Card> board = cardsOf(c.board);
        const auto players = playersOf(c.players);
        const OutsMap outs = computeOuts(c.flags, board, players);
        std::vector<int32_t> landed;
        for (const auto& [uid, r] : outs) {
            landed.insert(landed.end(), r.winOuts.begin(), r.winOuts.end());
            std::set<int32_t> chops(r.chopOuts.begin(), r.chopOuts.end());
            landed.insert(landed.end(), chops.begin(), chops.end());
        }
        std::sort(landed.begin(), landed.end());
        landed.erase(std::unique(landed.begin(), landed.end()), landed.end());
        const std::vector<int32_t> expected = candidateCodes(c.flags, board, players);
        EXPECT_EQ(expected.size(), c.candidates);
        EXPECT_EQ(landed, expected); // codes ascend in table order
        for (int32_t code : landed) EXPECT_FALSE(hasFlag(c.flags, "is_short_deck") && (code & 0xFF) <= 5);
    }
}

TEST(ComputeOuts, TiedLeaders) {
    // Both hold ace, king, queen, jack, four; a deuce or a three pairs one of them.
    const auto players = playersOf({{1, "Js 2d"}, {2, "Jh 3d"}, {3, "5s 6d"}});
    const OutsMap outs = computeOuts(holdem, cardsOf("Ac Kd Qh 4c"), players);
    ASSERT_EQ(outs.size(), 3u);
    EXPECT_EQ(outs.at(1).leadStatus, 3);
    EXPECT_EQ(outs.at(2).leadStatus, 3);
    EXPECT_EQ(outs.at(3).leadStatus, 2);
    EXPECT_TRUE(contains(outs.at(1).winOuts, codeOf("2s")));
    EXPECT_TRUE(contains(outs.at(2).winOuts, codeOf("3s")));
    EXPECT_TRUE(contains(outs.at(3).winOuts, codeOf("6s")));
    for (const char* tie : {"Ts", "9c", "8d"}) {
        EXPECT_TRUE(contains(outs.at(1).chopOuts, codeOf(tie))) << tie;
        EXPECT_TRUE(contains(outs.at(2).chopOuts, codeOf(tie))) << tie;
    }
}

TEST(ComputeOuts, SharedUidSharesOneRecord) {
    const auto players = playersOf({{5, "Js 2d"}, {5, "Jh 3d"}, {6, "5s 6d"}});
    const OutsMap outs = computeOuts(holdem, cardsOf("Ac Kd Qh 4c"), players);
    ASSERT_EQ(outs.size(), 2u);
    const OutsRecord& shared = outs.at(5);
    EXPECT_EQ(shared.leadStatus, 3);
    EXPECT_EQ(std::count(shared.chopOuts.begin(), shared.chopOuts.end(), codeOf("Ts")), 2);
    EXPECT_EQ(std::count(shared.winOuts.begin(), shared.winOuts.end(), codeOf("2s")), 1);
    EXPECT_EQ(std::count(shared.winOuts.begin(), shared.winOuts.end(), codeOf("3s")), 1);
    EXPECT_EQ(describe(outs),
              describe(expectedOuts(variantNamed("holdem"), cardsOf("Ac Kd Qh 4c"), players)));
}

TEST(ComputeOuts, NobodyCatchesTheLeader) {
    const std::vector<Card> board = cardsOf("As Ks Qs");
    const auto players = playersOf({{1, "Js Ts"}, {2, "Ah Ad"}, {3, "2c 3c 4c"}});
    const OutsMap outs = computeOuts(holdem, board, players);
    EXPECT_EQ(outs.at(1).leadStatus, 1);
    EXPECT_EQ(outs.at(1).winOuts, candidateCodes(holdem, board, players));
    for (int64_t uid : {2, 3}) {
        EXPECT_EQ(outs.at(uid).leadStatus, 2);
        EXPECT_TRUE(outs.at(uid).winOuts.empty());
        EXPECT_TRUE(outs.at(uid).chopOuts.empty());
        // A dead hand, and one that is worth nothing, have no runner-runner outs either.
        EXPECT_FALSE(hasRunnerRunnerOuts(holdem, board, players, uid));
    }
    // The hand of the wrong size still took its cards out of the deck.
    for (const char* held : {"2c", "3c", "4c"}) EXPECT_FALSE(contains(outs.at(1).winOuts, codeOf(held)));
}

// Omaha takes exactly three cards of a four- or five-card board, but a sixth card makes a board that is
// used whole.
TEST(ComputeOuts, OmahaBoardSizes) {
    {
        const auto players = playersOf({{1, "Ah 8c 8d 3s"}, {2, "Tc Td 3c 4s"}});
        const std::vector<Card> board = cardsOf("2h 5h 9h Kh");
        const OutsMap outs = computeOuts(omaha, board, players);
        EXPECT_TRUE(contains(outs.at(2).winOuts, codeOf("Qh"))); // one heart in hand: still no flush
        EXPECT_TRUE(contains(outs.at(1).winOuts, codeOf("8s")));
        EXPECT_EQ(describe(outs), describe(expectedOuts(variantNamed("omaha4"), board, players)));
        const OutsMap asHoldem = computeOuts(holdem, board, playersOf({{1, "Ah 8c"}, {2, "Tc Td"}}));
        EXPECT_EQ(asHoldem.at(1).winOuts.size(), 44u);
    }
    {
        const auto players = playersOf({{1, "3h 4c 8d 9s"}, {2, "7d 7s Jc Td"}});
        const std::vector<Card> board = cardsOf("Ah Kh Qh 2h 7c");
        const OutsMap outs = computeOuts(omaha, board, players);
        EXPECT_EQ(outs.at(1).leadStatus, 2);
        EXPECT_EQ(outs.at(2).leadStatus, 1);
        EXPECT_TRUE(contains(outs.at(1).winOuts, codeOf("5s"))); // all six board cards with the 3h: a flush
        EXPECT_EQ(describe(outs), describe(expectedOuts(variantNamed("omaha4"), board, players)));
    }
}

// A card named twice on the board or in a hand: Omaha still picks its board cards by position.
TEST(ComputeOuts, RepeatedCards) {
    const struct {
        const char* variant;
        const char* board;
        std::vector<std::pair<int64_t, const char*>> players;
    } cases[] = {
        {"omaha4", "2h 2h 9c", {{1, "2c 3c 9d Kd"}, {2, "Ah Ad 5s 6s"}}},
        {"omaha4", "2h 9c 2h Kh", {{1, "2c 3c 9d Kd"}, {2, "Ah Ad 5s 6s"}}},
        {"omaha6", "7s 8s 7s", {{1, "7s 2c 3c 9d Kd Qd"}, {2, "Ah Ad 5s 6s Jc Jd"}}},
        {"holdem", "2h 2h 9c Kh", {{1, "2h 3c"}, {2, "Ah Ad"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        const reference::Variant& variant = variantNamed(c.variant);
        const std::vector<Card> board = cardsOf(c.board);
        const auto players = playersOf(c.players);
        EXPECT_EQ(describe(computeOuts(variant.flags, board, players)),
                  describe(expectedOuts(variant, board, players, true)));
        for (int64_t uid : {1, 2})
            EXPECT_EQ(hasRunnerRunnerOuts(variant.flags, board, players, uid),
                      expectedRunnerRunner(variant.flags, board, players, uid));
    }
}

TEST(ComputeOuts, FiveCardBoardGivesSixCardOuts) {
    const auto players = playersOf({{1, "3s 4c"}, {2, "7d 7s"}, {3, "9d 9c"}});
    const std::vector<Card> board = cardsOf("Ah Kh Qh 2h 7c");
    const OutsMap outs = computeOuts(holdem, board, players);
    EXPECT_EQ(outs.at(2).leadStatus, 1);
    EXPECT_TRUE(contains(outs.at(1).winOuts, codeOf("5s"))); // a wheel on six board cards
    EXPECT_TRUE(contains(outs.at(3).winOuts, codeOf("9s")));
    EXPECT_EQ(describe(outs), describe(expectedOuts(variantNamed("holdem"), board, players)));
}

TEST(HasRunnerRunnerOuts, BackdoorFlush) {
    const std::vector<Card> flop = cardsOf("Kc 8h 4s");
    // Behind a set of kings, two hearts in hand and one on the board: only two more hearts help.
    const auto drawing = playersOf({{1, "2h Jh"}, {2, "Ks Kd"}});
    EXPECT_TRUE(hasRunnerRunnerOuts(holdem, flop, drawing, 1));
    EXPECT_TRUE(hasRunnerRunnerOuts(holdem, flop, drawing, 2));
    std::vector<int32_t> turnsWithOuts;
    for (int32_t code : candidateCodes(holdem, flop, drawing)) {
        std::vector<Card> turn = flop;
        turn.push_back(cardOfCode(code));
        const OutsRecord r = computeOuts(holdem, turn, drawing).at(1);
        if (!r.winOuts.empty() || !r.chopOuts.empty()) turnsWithOuts.push_back(code);
    }
    // Every heart but the king (quads) and the four (a full house).
    std::vector<int32_t> hearts;
    for (const char* h : {"3h", "5h", "6h", "7h", "9h", "Th", "Qh", "Ah"}) hearts.push_back(codeOf(h));
    std::sort(hearts.begin(), hearts.end());
    EXPECT_EQ(turnsWithOuts, hearts);

    // The same hand without the suit is dead.
    const auto dead = playersOf({{1, "2d Jc"}, {2, "Ks Kd"}});
    EXPECT_FALSE(hasRunnerRunnerOuts(holdem, flop, dead, 1));
    EXPECT_FALSE(hasRunnerRunnerOuts(holdem, flop, dead, 3)); // nobody's uid
}

TEST(HasRunnerRunnerOuts, FewCandidates) {
    // 52 cards seen but one: no second card can come.
    std::vector<PlayerHand> players;
    for (int i = 0; i + 2 <= 51; i += 2)
        players.push_back(PlayerHand{{Card::fromIndex(uint8_t(i)), Card::fromIndex(uint8_t(i + 1))}, i});
    players.push_back(PlayerHand{{Card::fromIndex(50)}, 50});
    EXPECT_EQ(computeOuts(holdem, {}, players).size(), players.size());
    EXPECT_FALSE(hasRunnerRunnerOuts(holdem, {}, players, 0));
}

// The outs against the step-by-step computation with the slow valuation, and the runner-runner answer
// against the whole outs computation per next card, on random tables of every variant.
TEST(ComputeOuts, MatchesReferenceOnRandomTables) {
    std::mt19937_64 rng(104);
    for (const reference::Variant& variant : reference::variants()) {
        SCOPED_TRACE(variant.name);
        int runnerAnswers[2] = {};
        for (size_t boardSize = 0; boardSize <= 5; ++boardSize) {
            SCOPED_TRACE(boardSize);
            for (int round = 0; round < 30; ++round) {
                const size_t playerCount = 1 + rng() % 6;
                const reference::Table table = reference::randomTable(rng, variant, boardSize, playerCount);
                const OutsMap outs = computeOuts(variant.flags, table.board, table.players);
                ASSERT_EQ(describe(outs), describe(expectedOuts(variant, table.board, table.players)));

                std::set<int64_t> uids = {424242};
                for (const PlayerHand& p : table.players) uids.insert(p.uid);
                for (int64_t uid : uids) {
                    const bool answer = hasRunnerRunnerOuts(variant.flags, table.board, table.players, uid);
                    ASSERT_EQ(answer, expectedRunnerRunner(variant.flags, table.board, table.players, uid))
                        << uid;
                    if (uid != 424242) ++runnerAnswers[answer];
                }
            }
        }
        // The tables must put both answers to the test.
        EXPECT_GT(runnerAnswers[0], 0);
        EXPECT_GT(runnerAnswers[1], 0);
    }
}
