// What getOuts and getWinRate ask of the odds engine, derived from a game table, and the engine's
// answers in the shape the bindings hand back to Lua.
#pragma once

#include "GameTable.h"

#include "odds/Odds.h"

#include <cstdint>
#include <vector>

struct OddsRequest {
    odds::GameFlags flags;
    std::vector<odds::Card> board;
    // In the order of their keys; uid 0 for a player without "uid".
    std::vector<odds::PlayerHand> players;
};

// Walks the table in key order: "board" gives the board cards, "game_status" the flags set to 1,
// every other key the next player (his "uid" and his hole cards). Cards are the low 16 bits of each
// value as a card code, in inner-key order. False when a card code gives no card of the deck (an index
// beyond 51), so no such card ever reaches the engine.
bool deriveOddsRequest(const GameTable& table, OddsRequest& request);

// computeOuts, and on the flop ("is_flop") the runner-runner search for every uid that has neither
// win nor chop outs.
odds::OutsMap answerOuts(const OddsRequest& request);

// The win rates of the players with their uids: rates[i] belongs to uids[i]. rates is empty when the
// engine refuses the request; uids always holds one uid per player.
struct WinRateAnswer {
    std::vector<int32_t> uids;
    std::vector<int32_t> rates;
};
WinRateAnswer answerWinRates(const OddsRequest& request);
