// getOuts and getWinRate from Lua: the game table as scripts write it, the answers against the odds
// engine's own for the same request, and every way a table can fail to read.
#include "OmExtandTestFixture.h"

#include "odds/Odds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>

namespace {

using omextandtest::OmExtandTest;

struct OutsEntry {
    std::vector<int32_t> winOuts;
    std::vector<int32_t> chopOuts;
    int leadStatus = 0;
    bool riverHasOuts = false;
    bool operator==(const OutsEntry&) const = default;
};
using OutsAnswer = std::map<int64_t, OutsEntry>;
using RateAnswer = std::map<int64_t, int32_t>;

std::vector<int32_t> toIntArray(lua_State* L, int index) {
    std::vector<int32_t> values;
    for (int i = 1;; ++i) {
        lua_rawgeti(L, index, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return values;
        }
        values.push_back(static_cast<int32_t>(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
}

// The outs table at the stack's top, popped.
OutsAnswer popOuts(lua_State* L) {
    OutsAnswer answer;
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        EXPECT_EQ(lua_type(L, -2), LUA_TNUMBER);
        OutsEntry entry;
        lua_getfield(L, -1, "win_outs");
        entry.winOuts = toIntArray(L, lua_gettop(L));
        lua_getfield(L, -2, "chop_outs");
        entry.chopOuts = toIntArray(L, lua_gettop(L));
        lua_getfield(L, -3, "is_lead");
        EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER);
        entry.leadStatus = static_cast<int>(lua_tonumber(L, -1));
        lua_getfield(L, -4, "is_river_has_outs");
        EXPECT_EQ(lua_type(L, -1), LUA_TBOOLEAN);
        entry.riverHasOuts = lua_toboolean(L, -1);
        lua_pop(L, 5);
        answer[static_cast<int64_t>(lua_tonumber(L, -1))] = entry;
    }
    lua_pop(L, 1);
    return answer;
}

RateAnswer popRates(lua_State* L) {
    RateAnswer answer;
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        EXPECT_EQ(lua_type(L, -2), LUA_TNUMBER);
        EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER);
        answer[static_cast<int64_t>(lua_tonumber(L, -2))] = static_cast<int32_t>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return answer;
}

// The engine's own answers, with the runner-runner search as scripts get it on the flop.
OutsAnswer engineOuts(const odds::GameFlags& flags, const std::vector<odds::Card>& board,
                      const std::vector<odds::PlayerHand>& players) {
    OutsAnswer answer;
    for (const auto& [uid, record] : odds::computeOuts(flags, board, players)) {
        OutsEntry& entry = answer[uid];
        entry.winOuts = record.winOuts;
        entry.chopOuts = record.chopOuts;
        entry.leadStatus = record.leadStatus;
        entry.riverHasOuts = odds::hasFlag(flags, "is_flop") && record.winOuts.empty() &&
                             record.chopOuts.empty() && odds::hasRunnerRunnerOuts(flags, board, players, uid);
    }
    return answer;
}

RateAnswer engineRates(const odds::GameFlags& flags, const std::vector<odds::Card>& board,
                       const std::vector<odds::PlayerHand>& players) {
    std::vector<std::vector<odds::Card>> holeLists;
    for (const auto& player : players) holeLists.push_back(player.holeCards);
    const std::vector<int32_t> rates = odds::computeWinRates(flags, board, holeLists);
    RateAnswer answer;
    for (std::size_t i = 0; i < rates.size(); ++i) answer[players[i].uid] = rates[i];
    return answer;
}

odds::Card card(int code) {
    return odds::cardFromCode(static_cast<odds::CardCode>(code));
}

class OddsBindingTest : public OmExtandTest {
  protected:
    // Calls om_extand:<function>(table) and om_extand.<function>(table) for the table's Lua text;
    // expects both to give one table and the same answer.
    OutsAnswer outsOf(const std::string& table) {
        EXPECT_EQ(call("local t = " + table + " return om_extand:getOuts(t)", 1), "");
        OutsAnswer colon = popOuts(L);
        EXPECT_EQ(call("local t = " + table + " return om_extand.getOuts(t)", 1), "");
        EXPECT_EQ(popOuts(L), colon) << table;
        return colon;
    }
    RateAnswer ratesOf(const std::string& table) {
        EXPECT_EQ(call("local t = " + table + " return om_extand:getWinRate(t)", 1), "");
        RateAnswer colon = popRates(L);
        EXPECT_EQ(call("local t = " + table + " return om_extand.getWinRate(t)", 1), "");
        EXPECT_EQ(popRates(L), colon) << table;
        return colon;
    }
    // How many values the call gives.
    std::string valueCount(const std::string& call) { return results("select('#', " + call + ")"); }
};

// A random request of one variant written as a script writes it, with the engine's inputs beside it.
struct RandomGame {
    std::string lua;
    odds::GameFlags flags;
    std::vector<odds::Card> board;
    std::vector<odds::PlayerHand> players;
};

RandomGame randomGame(std::mt19937& rng, int variant, int boardSize) {
    static const std::vector<std::vector<std::string>> variantFlags = {
        {}, {"is_short_deck"}, {"is_plo"}, {"is_plo", "is_plo5"}, {"is_plo", "is_plo6"}};
    static const int holeCounts[] = {2, 2, 4, 5, 6};
    RandomGame game;
    std::vector<int> deck;
    for (int suit = 1; suit <= 4; ++suit) {
        for (int rank = 2; rank <= 14; ++rank) {
            if (variant == 1 && rank >= 2 && rank <= 5) continue;
            deck.push_back(suit * 256 + rank);
        }
    }
    std::shuffle(deck.begin(), deck.end(), rng);
    std::size_t next = 0;
    auto key = [&] {
        std::string name = "k";
        name += std::to_string(rng() % 100000);
        return name;
    };

    std::ostringstream lua;
    lua << "{ game_status = {";
    for (const std::string& flag : variantFlags[variant]) {
        lua << flag << " = 1, ";
        game.flags[flag] = true;
    }
    if (boardSize == 3 && rng() % 2 == 0) {
        lua << "is_flop = 1, ";
        game.flags["is_flop"] = true;
    }
    lua << "unused = 0 }, board = {";
    for (int i = 0; i < boardSize; ++i) {
        lua << "['" << key() << i << "'] = " << deck[next] << ", ";
        game.board.push_back(card(deck[next++]));
    }
    lua << "}, ";
    const int playerCount = 2 + static_cast<int>(rng() % 3);
    for (int p = 0; p < playerCount; ++p) {
        odds::PlayerHand player;
        player.uid = 1000 + 17 * p + static_cast<int>(rng() % 10);
        lua << "['" << key() << "p" << p << "'] = { uid = " << player.uid << ", ";
        for (int c = 0; c < holeCounts[variant]; ++c) {
            lua << key() << "c" << c << " = " << deck[next] << ", ";
            player.holeCards.push_back(card(deck[next++]));
        }
        lua << "}, ";
        game.players.push_back(player);
    }
    lua << "}";
    game.lua = lua.str();
    return game;
}

TEST_F(OddsBindingTest, AnswersEqualTheEnginesForRandomGamesOfEveryVariant) {
    std::mt19937 rng(6101);
    for (int round = 0; round < 20; ++round) {
        for (int variant = 0; variant < 5; ++variant) {
            const int boardSize = 3 + static_cast<int>(rng() % 3); // flop, turn or river
            const RandomGame game = randomGame(rng, variant, boardSize);
            EXPECT_EQ(outsOf(game.lua), engineOuts(game.flags, game.board, game.players)) << game.lua;
            if (boardSize < 5) {
                const RateAnswer rates = ratesOf(game.lua);
                EXPECT_EQ(rates.size(), game.players.size()) << game.lua;
                EXPECT_EQ(rates, engineRates(game.flags, game.board, game.players)) << game.lua;
            }
        }
    }
}

TEST_F(OddsBindingTest, PreflopAndRiverRequestsReachTheEngine) {
    std::mt19937 rng(6102);
    const RandomGame preflop = randomGame(rng, 0, 0);
    EXPECT_EQ(outsOf(preflop.lua), engineOuts(preflop.flags, preflop.board, preflop.players));
    EXPECT_EQ(ratesOf(preflop.lua), engineRates(preflop.flags, preflop.board, preflop.players));
    // On the river the win-rate engine refuses (a board of 5 cards): an empty table.
    const RandomGame river = randomGame(rng, 2, 5);
    EXPECT_EQ(ratesOf(river.lua), RateAnswer{});
}

TEST_F(OddsBindingTest, TablesThatCannotBeReadGiveNoValue) {
    const char* tables[] = {
        "5",
        "'board'",
        "nil",
        "{ [true] = {} }",
        "{ [{}] = {} }",
        "{ p = { [false] = 258, uid = 1 } }",
        "{ board = 258 }",
        "{ p = 'x' }",
        "{ game_status = { is_flop = true } }",
        "{ p = { uid = {} } }",
        "{ p = { uid = 'bob' } }",
        "{ p = { uid = 1, a = 258, b = print } }",
        // Card codes whose card index lies beyond the deck.
        "{ board = { a = 0x100 } }", // rank byte 0
        "{ board = { a = 0x502 } }", // suit 5
        "{ board = { a = 0 } }",
        "{ p = { uid = 1, a = 0x40E, b = 0x40F } }", // rank 15 of the last suit
        "{ p = { uid = 1, a = -1 } }",
    };
    for (const char* table : tables) {
        for (const char* function : {"getOuts", "getWinRate"}) {
            EXPECT_EQ(valueCount(std::string("om_extand:") + function + "(" + table + ")"), "0")
                << function << " " << table;
            EXPECT_EQ(valueCount(std::string("om_extand.") + function + "(" + table + ")"), "0")
                << function << " " << table;
        }
    }
    // No argument at all; and the last argument decides, even after a good table.
    EXPECT_EQ(valueCount("om_extand.getOuts()"), "0");
    EXPECT_EQ(valueCount("om_extand.getWinRate()"), "0");
    EXPECT_EQ(valueCount("om_extand:getWinRate({}, 7)"), "0");
    // A colon call without a table reads the class table itself, whose values are functions.
    EXPECT_EQ(valueCount("om_extand:getOuts()"), "0");
}

TEST_F(OddsBindingTest, EmptyOrMissingPartsReadAsNothing) {
    EXPECT_EQ(results("(function() local t = om_extand:getOuts({}) return type(t), next(t) end)()"),
              "table, nil");
    EXPECT_EQ(results("(function() local t = om_extand:getWinRate({}) return type(t), next(t) end)()"),
              "table, nil");
    EXPECT_EQ(valueCount("om_extand:getWinRate({})"), "1");
    // Only the raw content counts: a metatable supplies nothing.
    EXPECT_EQ(results("next(om_extand:getWinRate(setmetatable({}, { __index = { p = { uid = 1 } } })))"),
              "nil");
    // No "board", no "game_status", no "uid": Texas Hold'em before the flop, uid 0.
    const std::vector<odds::PlayerHand> players = {{{card(0x10E), card(0x20E)}, 0},
                                                   {{card(0x307), card(0x402)}, 5}};
    EXPECT_EQ(outsOf("{ a = { x = 0x10E, y = 0x20E }, b = { uid = 5, x = 0x307, y = 0x402 } }"),
              engineOuts({}, {}, players));
    EXPECT_EQ(ratesOf("{ a = { x = 0x10E, y = 0x20E }, b = { uid = 5, x = 0x307, y = 0x402 } }"),
              engineRates({}, {}, players));
}

TEST_F(OddsBindingTest, FlagsAreSetByValuesThatTruncateToOne) {
    // Player 1's flush draw against a set: with "is_flop" the runner-runner search runs for a player
    // without outs; players with outs, and every player without "is_flop", get false unsearched.
    const std::string players = "a = { uid = 1, x = 0x10E, y = 0x20E }, " // aces: a set
                                "b = { uid = 2, x = 0x309, y = 0x30A }";  // two of the third suit
    const std::string board = "board = { 0x40E, 0x10D, 0x302 }";
    const std::vector<odds::Card> cards = {card(0x40E), card(0x10D), card(0x302)};
    const std::vector<odds::PlayerHand> hands = {{{card(0x10E), card(0x20E)}, 1},
                                                 {{card(0x309), card(0x30A)}, 2}};
    for (const char* value : {"1", "1.5", "'1'", "1.99"}) {
        const OutsAnswer outs = outsOf("{ game_status = { is_flop = " + std::string(value) + " }, " + board +
                                       ", " + players + " }");
        ASSERT_EQ(outs.count(2), 1u);
        EXPECT_TRUE(outs.at(2).winOuts.empty() && outs.at(2).chopOuts.empty());
        EXPECT_TRUE(outs.at(2).riverHasOuts) << value;
        EXPECT_EQ(outs, engineOuts({{"is_flop", true}}, cards, hands));
    }
    for (const char* value : {"0", "2", "-1", "0.5", "-0.5"}) {
        const OutsAnswer outs = outsOf("{ game_status = { is_flop = " + std::string(value) + " }, " + board +
                                       ", " + players + " }");
        EXPECT_FALSE(outs.at(2).riverHasOuts) << value;
    }
    EXPECT_FALSE(outsOf("{ " + board + ", " + players + " }").at(2).riverHasOuts);

    // Short deck chosen by 1.5 gives the short-deck rates, by 2 the Texas Hold'em ones.
    const std::string game = "board = { 0x10E, 0x20D, 0x30C }, a = { uid = 1, x = 0x10B, y = 0x20A }, "
                             "b = { uid = 2, x = 0x40E, y = 0x409 }";
    const std::vector<odds::Card> shortBoard = {card(0x10E), card(0x20D), card(0x30C)};
    const std::vector<odds::PlayerHand> shortHands = {{{card(0x10B), card(0x20A)}, 1},
                                                      {{card(0x40E), card(0x409)}, 2}};
    EXPECT_EQ(ratesOf("{ game_status = { is_short_deck = 1.5 }, " + game + " }"),
              engineRates({{"is_short_deck", true}}, shortBoard, shortHands));
    EXPECT_EQ(ratesOf("{ game_status = { is_short_deck = 2 }, " + game + " }"),
              engineRates({}, shortBoard, shortHands));
    EXPECT_NE(engineRates({{"is_short_deck", true}}, shortBoard, shortHands),
              engineRates({}, shortBoard, shortHands));
}

TEST_F(OddsBindingTest, UidsAreTruncatedTo32Bits) {
    const std::pair<const char*, int64_t> cases[] = {
        {"12.7", 12},
        {"-12.7", -12},
        {"'42'", 42},
        {"3e10", INT32_MIN},
        {"-3e10", INT32_MIN},
        {"0/0", INT32_MIN},
        {"2147483647.5", INT32_MAX},
        {"-2147483648.9", INT32_MIN},
        {"1/0", INT32_MIN},
    };
    for (const auto& [uid, key] : cases) {
        const std::string table = std::string("{ board = { 0x10E, 0x20D, 0x30C }, ") + "a = { uid = " + uid +
                                  ", x = 0x10B, y = 0x20A }, b = { uid = 7, x = 0x40E, y = 0x409 } }";
        const OutsAnswer outs = outsOf(table);
        EXPECT_EQ(outs.count(key), 1u) << uid;
        const RateAnswer rates = ratesOf(table);
        EXPECT_EQ(rates.count(key), 1u) << uid;
        EXPECT_EQ(rates.size(), 2u) << uid;
    }
}

TEST_F(OddsBindingTest, CardValuesUseTheirLow16BitsTruncated) {
    const std::vector<odds::PlayerHand> hands = {{{card(0x102), card(0x20E)}, 1},
                                                 {{card(0x40E), card(0x409)}, 2}};
    const std::vector<odds::Card> board = {card(0x10E), card(0x20D), card(0x30C)};
    const RateAnswer expected = engineRates({}, board, hands);
    for (const char* deuce : {"258", "258 + 65536", "258.9", "'258'", "258 - 65536 * 3", "' 0x102 '"}) {
        EXPECT_EQ(ratesOf(std::string("{ board = { 0x10E, 0x20D, 0x30C }, ") + "a = { uid = 1, x = " + deuce +
                          ", y = 0x20E }, b = { uid = 2, x = 0x40E, y = 0x409 } }"),
                  expected)
            << deuce;
    }
    // Not a valid code, but the formula gives a card of the deck: rank 15 of suit 1 is suit 2's deuce.
    const std::vector<odds::PlayerHand> wrapped = {{{card(0x202), card(0x20E)}, 1},
                                                   {{card(0x40E), card(0x409)}, 2}};
    EXPECT_EQ(ratesOf("{ board = { 0x10E, 0x20D, 0x30C }, a = { uid = 1, x = 0x10F, y = 0x20E }, "
                      "b = { uid = 2, x = 0x40E, y = 0x409 } }"),
              engineRates({}, board, wrapped));
}

TEST_F(OddsBindingTest, KeysOrderPlayersAndCardsByteWise) {
    // Two players without uid share key 0; the one later in byte order ("9" after "10") keeps it.
    const std::vector<odds::Card> board = {card(0x10E), card(0x20D), card(0x30C)};
    const odds::PlayerHand strong = {{card(0x10D), card(0x20E)}, 0}; // two pair
    const odds::PlayerHand weak = {{card(0x403), card(0x205)}, 0};
    const RateAnswer strongFirst = engineRates({}, board, {weak, strong});
    const RateAnswer weakFirst = engineRates({}, board, {strong, weak});
    ASSERT_NE(strongFirst, weakFirst);
    const std::string cards = "board = { 0x10E, 0x20D, 0x30C }, ";
    EXPECT_EQ(ratesOf("{ " + cards + "['10'] = { 0x403, 0x205 }, ['9'] = { 0x10D, 0x20E } }"), strongFirst);
    EXPECT_EQ(ratesOf("{ " + cards + "['9'] = { 0x403, 0x205 }, ['10'] = { 0x10D, 0x20E } }"), weakFirst);
    // Number keys are read by their text, the walk undisturbed: 10 sorts before 9 as well.
    EXPECT_EQ(ratesOf("{ " + cards + "[10] = { 0x403, 0x205 }, [9] = { 0x10D, 0x20E } }"), strongFirst);
    EXPECT_EQ(ratesOf("{ " + cards + "[9] = { 0x403, 0x205 }, [10] = { 0x10D, 0x20E } }"), weakFirst);
    // An upper-case letter sorts before a lower-case one, a byte above 127 after both.
    EXPECT_EQ(ratesOf("{ " + cards + "z = { 0x403, 0x205 }, ['\\200'] = { 0x10D, 0x20E } }"), strongFirst);
    EXPECT_EQ(ratesOf("{ " + cards + "Z = { 0x403, 0x205 }, a = { 0x10D, 0x20E } }"), strongFirst);
    // getOuts merges players who share a uid into one record.
    EXPECT_EQ(outsOf("{ " + cards + "['10'] = { 0x403, 0x205 }, ['9'] = { 0x10D, 0x20E } }"),
              engineOuts({}, board, {weak, strong}));
    EXPECT_EQ(outsOf("{ " + cards + "['10'] = { 0x403, 0x205 }, ['9'] = { 0x10D, 0x20E } }").size(), 1u);
}

TEST_F(OddsBindingTest, OnlyTheExactKeyBoardIsTheBoard) {
    const std::vector<odds::Card> flop = {card(0x10E), card(0x20D), card(0x30C)};
    const odds::PlayerHand a = {{card(0x10B), card(0x20A)}, 1};
    const odds::PlayerHand b = {{card(0x40E), card(0x409)}, 2};
    // Every entry of "board" is a card, "uid" included.
    EXPECT_EQ(ratesOf("{ board = { uid = 0x10E, 0x20D, x = 0x30C }, a = { uid = 1, 0x10B, 0x20A }, "
                      "b = { uid = 2, 0x40E, 0x409 } }"),
              engineRates({}, flop, {a, b}));
    // "Board" and "board2" are players; a key is its text up to a zero byte, so "board\0x" is the board.
    EXPECT_EQ(ratesOf("{ Board = { uid = 1, 0x10B, 0x20A }, board2 = { uid = 2, 0x40E, 0x409 }, "
                      "['board\\0x'] = { 0x10E, 0x20D, 0x30C } }"),
              engineRates({}, flop, {a, b}));
    EXPECT_EQ(ratesOf("{ ['game_status\\0'] = { is_short_deck = 1 }, board = { 0x10E, 0x20D, 0x30C }, "
                      "a = { uid = 1, 0x10B, 0x20A }, b = { uid = 2, 0x40E, 0x409 } }"),
              engineRates({{"is_short_deck", true}}, flop, {a, b}));
}

TEST_F(OddsBindingTest, RequestsTheEngineRefusesGiveAnEmptyRateTable) {
    const char* tables[] = {
        "{ board = { 0x10E, 0x20D, 0x30C } }", // no player
        "{ board = { 0x10E, 0x20D }, a = { uid = 1, 0x10B, 0x20A }, b = { uid = 2, 0x40E, 0x409 } }",
        "{ board = { 0x10E, 0x20D, 0x30C }, a = { uid = 1, 0x10B }, b = { uid = 2, 0x40E, 0x409 } }",
        "{ game_status = { is_plo = 1 }, board = { 0x10E, 0x20D, 0x30C }, a = { uid = 1, 0x10B, 0x20A } }",
    };
    for (const char* table : tables) EXPECT_EQ(ratesOf(table), RateAnswer{}) << table;
}

// The engine accepts repeated cards, so the deck does not bound the players; the bindings do: up to as
// many as the deck deals their hole cards to with a board of five left. Beyond that, with distinct cards
// where the deck has them and with 3,000 players holding one hand (which would keep the engine busy for
// seconds to minutes), the answer is an empty table, at once, and a log line.
TEST_F(OddsBindingTest, MorePlayersThanTheDeckDealsToGetAnEmptyTable) {
    const struct {
        const char* flags;
        int holeCards;
        int outsLimit; // the outs draw from the short deck whenever "is_short_deck" is set
        int rateLimit;
        bool shortDeck;
    } variants[] = {
        {"", 2, 23, 23, false},
        {"is_short_deck = 1", 2, 15, 15, true},
        {"is_plo = 1", 4, 11, 11, false},
        {"is_plo = 1, is_plo5 = 1", 5, 9, 9, false},
        {"is_plo = 1, is_plo6 = 1", 6, 7, 7, false},
        {"is_plo = 1, is_short_deck = 1", 4, 7, 11, true},
    };
    for (const auto& variant : variants) {
        std::vector<int> deck;
        for (int suit = 1; suit <= 4; ++suit) {
            for (int rank = variant.shortDeck ? 6 : 2; rank <= 14; ++rank) deck.push_back(suit * 256 + rank);
        }
        // On the flop, `players` players; `repeat` of them hold one hand, the others distinct cards
        // (beyond the deck the cards come round again).
        const auto table = [&](int players, bool repeat) {
            std::ostringstream lua;
            lua << "{ game_status = { is_flop = 1, " << variant.flags << " }, board = { " << deck[0] << ", "
                << deck[1] << ", " << deck[2] << " }";
            std::size_t next = 5;
            for (int p = 0; p < players; ++p) {
                lua << ", p" << 10000 + p << " = { uid = " << p;
                if (repeat) next = 5;
                for (int c = 0; c < variant.holeCards; ++c) lua << ", " << deck[next++ % deck.size()];
                lua << " }";
            }
            lua << " }";
            return lua.str();
        };
        const struct {
            const char* function;
            int limit;
        } bindings[] = {{"getOuts", variant.outsLimit}, {"getWinRate", variant.rateLimit}};
        for (const auto& binding : bindings) {
            const std::string call = std::string("om_extand:") + binding.function;
            EXPECT_EQ(results("next(" + call + "(" + table(binding.limit, false) + ")) ~= nil"), "true")
                << binding.function << variant.flags;
            for (const auto& [players, repeat] :
                 {std::pair{binding.limit + 1, false}, std::pair{3000, true}}) {
                enginetest::LogCapture log;
                const std::string request = call + "(" + table(players, repeat) + ")";
                EXPECT_EQ(valueCount(request), "1");
                EXPECT_EQ(results("next(" + request + ") == nil"), "true")
                    << binding.function << variant.flags << players;
                EXPECT_NE(log.text().find(std::to_string(players) + " players, more than the " +
                                          std::to_string(binding.limit)),
                          std::string::npos)
                    << log.text();
            }
        }
    }
}

} // namespace
