// computeWinRates on one core, for the requests whose cost matters: every completion before the flop.
#include <benchmark/benchmark.h>

#include <string>

#include "odds/Odds.h"

using namespace odds;

namespace {

// "As Kh": rank character then suit letter (s, h, d, c = suits 0..3).
std::vector<Card> cards(const std::string& text) {
    const std::string ranks = "23456789TJQKA", suits = "shdc";
    std::vector<Card> out;
    for (size_t i = 0; i + 1 < text.size(); i += 3)
        out.push_back(Card(uint8_t(ranks.find(text[i])), uint8_t(suits.find(text[i + 1]))));
    return out;
}

void BM_ComputeWinRates(benchmark::State& state, const GameFlags& flags, const std::string& board,
                        const std::vector<std::string>& holes) {
    std::vector<std::vector<Card>> holeLists;
    for (const std::string& h : holes) holeLists.push_back(cards(h));
    const std::vector<Card> boardCards = cards(board);
    for (auto _ : state) benchmark::DoNotOptimize(computeWinRates(flags, boardCards, holeLists));
}

const GameFlags holdem{};
const GameFlags shortDeckGame{{"is_short_deck", true}};
const GameFlags omaha4{{"is_plo", true}};
const GameFlags omaha5{{"is_plo", true}, {"is_plo5", true}};
const GameFlags omaha6{{"is_plo", true}, {"is_plo6", true}};

// Hands for three, six and nine players, each list extending the one before.
const std::vector<std::string> holdemThree{"Ah Ad", "Kh Kd", "Qh Qd"};
const std::vector<std::string> holdemSix{"As Ks", "Qd Qc", "7h 6h", "Ac Td", "9s 9h", "Jc Th"};
const std::vector<std::string> holdemNine{"As Ks", "Qd Qc", "7h 6h", "Ac Td", "9s 9h",
                                          "Jc Th", "5d 4d", "Kc 2h", "8s 8c"};
const std::vector<std::string> shortDeckThree{"As Ks", "Qd Qc", "7h 6h"};
const std::vector<std::string> shortDeckSix{"As Ks", "Qd Qc", "7h 6h", "Ac Td", "9s 9h", "Jc Th"};
const std::vector<std::string> shortDeckNine{"As Ks", "Qd Qc", "7h 6h", "Ac Td", "9s 9h",
                                             "Jc Th", "8d 7d", "Kc 6c", "8s 8c"};
const std::vector<std::string> omahaThree{"As Ah Ks Kh", "Jd Td 9c 8c", "7s 6s 5h 4h"};
const std::vector<std::string> omahaSix{"As Ah Ks Kh", "Jd Td 9c 8c", "7s 6s 5h 4h",
                                        "Qd Qc 3s 2s", "Ad Kd 8h 7h", "Tc 9d 6c 5c"};
const std::vector<std::string> omahaNine{"As Ah Ks Kh", "Jd Td 9c 8c", "7s 6s 5h 4h",
                                         "Qd Qc 3s 2s", "Ad Kd 8h 7h", "Tc 9d 6c 5c",
                                         "Js Ts 9h 8d", "Qs Qh 4d 3d", "Ac Kc 2h 2d"};

} // namespace

BENCHMARK_CAPTURE(BM_ComputeWinRates, HoldemHeadsUpPreflop_AAvsKK, holdem, "", {"Ah Ad", "Kh Kd"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, HoldemHeadsUpPreflop_AKsvsQQ, holdem, "", {"As Ks", "Qd Qc"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, HoldemThreePlayersPreflop, holdem, "", {"As Ks", "Qd Qc", "7h 6h"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, HoldemThreePlayersPreflop_AAvsKKvsQQ, holdem, "", holdemThree)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, HoldemSixPlayersPreflop, holdem, "", holdemSix)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, HoldemNinePlayersPreflop, holdem, "", holdemNine)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, HoldemHeadsUpFlop, holdem, "2h 7d Ts", {"As Ks", "Qd Qc"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, ShortDeckHeadsUpPreflop, shortDeckGame, "", {"As Ks", "Qd Qc"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, ShortDeckThreePlayersPreflop, shortDeckGame, "", shortDeckThree)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, ShortDeckSixPlayersPreflop, shortDeckGame, "", shortDeckSix)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, ShortDeckNinePlayersPreflop, shortDeckGame, "", shortDeckNine)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, Omaha4HeadsUpPreflop, omaha4, "", {"As Ah Ks Kh", "Jd Td 9c 8c"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, Omaha5HeadsUpPreflop, omaha5, "", {"As Ah Ks Kh 7d", "Jd Td 9c 8c 2s"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, Omaha6HeadsUpPreflop, omaha6, "",
                  {"As Ah Ks Kh 7d 6d", "Jd Td 9c 8c 2s 3h"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, Omaha4ThreePlayersPreflop, omaha4, "", omahaThree)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, Omaha4SixPlayersPreflop, omaha4, "", omahaSix)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, Omaha4NinePlayersPreflop, omaha4, "", omahaNine)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, Omaha5ThreePlayersPreflop, omaha5, "",
                  {"As Ah Ks Kh 7d", "Jd Td 9c 8c 2s", "7s 6s 5h 4h Qc"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, Omaha6ThreePlayersPreflop, omaha6, "",
                  {"As Ah Ks Kh 7d 6d", "Jd Td 9c 8c 2s 3h", "7s 6s 5h 4h Qc Jc"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeWinRates, Omaha4HeadsUpFlop, omaha4, "2h 7d Ts", {"As Ah Ks Kh", "Jd Td 9c 8c"})
    ->Unit(benchmark::kMicrosecond);
