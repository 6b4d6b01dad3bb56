// What the Lua binding adds to an odds request: the same request timed as a script's call of
// om_extand.getOuts / om_extand.getWinRate (reading the game table, building the answer table) and as the
// bare engine call. The binding's cost is the difference; readTable times reading the table alone. The
// Repeated cases show why the bindings bound the number of players.
#include <benchmark/benchmark.h>

#include "GameTable.h"
#include "OddsRequest.h"
#include "lua/LuaEngine.h"
#include "lua_om_extand.h"

#include <stdexcept>
#include <string>

namespace {

// A request as a script writes it. Small: heads-up Hold'em on the turn. Large: heads-up Hold'em before
// the flop, which keeps the win-rate engine busy for most of a millisecond.
const char* smallRequest =
    "{ game_status = { is_flop = 0 }, board = { 0x10E, 0x20D, 0x30C, 0x405 }, "
    "p1 = { uid = 101, a = 0x10B, b = 0x20A }, p2 = { uid = 102, a = 0x40E, b = 0x409 } }";
const char* largeRequest =
    "{ game_status = { is_flop = 0 }, board = {}, p1 = { uid = 101, a = 0x10E, b = 0x20D }, "
    "p2 = { uid = 102, a = 0x409, b = 0x309 } }";

// Hostile tables: 3,000 players, far more than any deck deals to, which the engine would take as they
// stand since it accepts repeated cards. Tied: everyone holds the same hand on the flop. Trailing: the
// repeated hand has no outs against quads, so on the flop every one of its uids asks for the
// runner-runner search. Preflop: the same hand 3,000 times before the flop.
std::string repeatedPlayers(const char* status, const char* board, const char* hand, const char* leader) {
    std::string lua = std::string("{ game_status = { ") + status + " }, board = { " + board + " }";
    for (int p = 1; p <= 3000; ++p)
        lua += ", p" + std::to_string(10000 + p) + " = { uid = " + std::to_string(p) + ", " + hand + " }";
    if (leader) lua += std::string(", z = { uid = 0, ") + leader + " }";
    return lua + " }";
}
const std::string tiedOnTheFlop =
    repeatedPlayers("is_flop = 1", "0x102, 0x207, 0x309", "0x30E, 0x30D", nullptr);
const std::string trailingOnTheFlop =
    repeatedPlayers("is_flop = 1", "0x10E, 0x20E, 0x30D", "0x107, 0x202", "0x30E, 0x40E");
const std::string repeatedPreflop = repeatedPlayers("", "", "0x30E, 0x30D", nullptr);

lua_State* scriptState() {
    static lua_State* L = [] {
        lua_State* state = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        register_all_om_extand(state);
        return state;
    }();
    return L;
}

// Leaves the request's table on the stack.
void pushRequest(lua_State* L, const char* request) {
    if (luaL_dostring(L, (std::string("return ") + request).c_str()) != 0)
        throw std::runtime_error("bad request");
}

void luaCall(benchmark::State& state, const char* function, const char* request) {
    lua_State* L = scriptState();
    lua_getglobal(L, "om_extand");
    lua_getfield(L, -1, function);
    pushRequest(L, request);
    for (auto _ : state) {
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        if (lua_pcall(L, 1, 1, 0) != 0 || !lua_istable(L, -1)) state.SkipWithError("call failed");
        lua_pop(L, 1);
    }
    lua_pop(L, 3);
}

OddsRequest derived(const char* request) {
    lua_State* L = scriptState();
    pushRequest(L, request);
    GameTable table;
    OddsRequest result;
    if (!readGameTable(L, lua_gettop(L), table) || !deriveOddsRequest(table, result))
        throw std::runtime_error("unreadable");
    lua_pop(L, 1);
    return result;
}

void engineOuts(benchmark::State& state, const char* request) {
    const OddsRequest r = derived(request);
    for (auto _ : state) benchmark::DoNotOptimize(answerOuts(r));
}

void engineWinRates(benchmark::State& state, const char* request) {
    const OddsRequest r = derived(request);
    std::vector<std::vector<odds::Card>> holeLists;
    for (const auto& player : r.players) holeLists.push_back(player.holeCards);
    for (auto _ : state) benchmark::DoNotOptimize(odds::computeWinRates(r.flags, r.board, holeLists));
}

void readTable(benchmark::State& state, const char* request) {
    lua_State* L = scriptState();
    pushRequest(L, request);
    for (auto _ : state) {
        GameTable table;
        OddsRequest r;
        benchmark::DoNotOptimize(readGameTable(L, lua_gettop(L), table) && deriveOddsRequest(table, r));
    }
    lua_pop(L, 1);
}

} // namespace

BENCHMARK_CAPTURE(luaCall, GetOutsSmall, "getOuts", smallRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(engineOuts, Small, smallRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(luaCall, GetWinRateSmall, "getWinRate", smallRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(engineWinRates, Small, smallRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readTable, Small, smallRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(luaCall, GetWinRateLarge, "getWinRate", largeRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(engineWinRates, Large, largeRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readTable, Large, largeRequest)->Unit(benchmark::kMicrosecond);

// The hostile tables: what the engine would take for them (one run each: the trailing outs run for more
// than a minute), and the bindings' answer, an empty table at once.
BENCHMARK_CAPTURE(engineOuts, RepeatedTied, tiedOnTheFlop.c_str())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(engineOuts, RepeatedTrailing, trailingOnTheFlop.c_str())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(engineWinRates, RepeatedPreflop, repeatedPreflop.c_str())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(luaCall, GetOutsRepeatedTrailing, "getOuts", trailingOnTheFlop.c_str())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(luaCall, GetWinRateRepeatedPreflop, "getWinRate", repeatedPreflop.c_str())
    ->Unit(benchmark::kMillisecond);
