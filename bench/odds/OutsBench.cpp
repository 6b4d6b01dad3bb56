// Outs and the runner-runner search on the flop, per call. The runner-runner cases are tables where the
// asked player can never catch up, so the search looks at every pair of turn and river cards.
#include <benchmark/benchmark.h>

#include <string>

#include "CardText.h"
#include "odds/Odds.h"

using namespace odds;
using oddstest::cardsOf;
using oddstest::playersOf;

namespace {

struct Table {
    GameFlags flags;
    std::vector<Card> board;
    std::vector<PlayerHand> players;
    int64_t behind; // a player with no out, now or two cards ahead
};

// Heads-up Hold'em: jack-deuce offsuit against a set of kings, dead on this flop.
Table holdemHeadsUp() {
    return {{}, cardsOf("Kc 8h 4s"), playersOf({{1, "2d Jc"}, {2, "Ks Kd"}}), 1};
}

// Six-card Omaha, six players: the last one holds the royal flush, so the first is drawing dead.
Table omaha6SixPlayers() {
    return {{{"is_plo", true}, {"is_plo6", true}},
            cardsOf("As Ks Qs"),
            playersOf({{1, "2h 3h 4d 5d 7c 8c"},
                       {2, "2c 3c 4h 5h 7d 8d"},
                       {3, "2d 3d 4c 5c 7h 8h"},
                       {4, "2s 3s 4s 5s 7s 8s"},
                       {5, "6h 6s 9c 9s Ac Kc"},
                       {6, "Js Ts 9h 9d 6c 6d"}}),
            1};
}

void BM_ComputeOuts(benchmark::State& state, const Table& table) {
    for (auto _ : state) benchmark::DoNotOptimize(computeOuts(table.flags, table.board, table.players));
}

void BM_HasRunnerRunnerOuts(benchmark::State& state, const Table& table) {
    if (hasRunnerRunnerOuts(table.flags, table.board, table.players, table.behind))
        state.SkipWithError("not dead");
    for (auto _ : state)
        benchmark::DoNotOptimize(hasRunnerRunnerOuts(table.flags, table.board, table.players, table.behind));
}

} // namespace

BENCHMARK_CAPTURE(BM_ComputeOuts, HoldemHeadsUpFlop, holdemHeadsUp())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HasRunnerRunnerOuts, HoldemHeadsUpFlop, holdemHeadsUp())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ComputeOuts, Omaha6SixPlayersFlop, omaha6SixPlayers())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HasRunnerRunnerOuts, Omaha6SixPlayersFlop, omaha6SixPlayers())
    ->Unit(benchmark::kMicrosecond);
