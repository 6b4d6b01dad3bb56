// computeWinRates on one core, for the requests whose cost matters: every completion before the flop,
// and the flop and the turn, which a game asks for at every street.
#include <benchmark/benchmark.h>

#include <string>

#include "CardText.h"
#include "odds/Odds.h"

using namespace odds;

namespace {

void BM_ComputeWinRates(benchmark::State& state, const GameFlags& flags, const std::string& board,
                        const std::vector<std::string>& holes) {
    const HoleLists holeLists = oddstest::hands(holes);
    const std::vector<Card> boardCards = oddstest::cardsOf(board);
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

// The requests, by name: flags, board and hole lists. Before the flop in milliseconds, after it in
// microseconds.
struct Request {
    const char* name;
    const GameFlags& flags;
    const char* board;
    std::vector<std::string> holes;
};

const Request requests[] = {
    {"HoldemHeadsUpPreflop_AAvsKK", holdem, "", {"Ah Ad", "Kh Kd"}},
    {"HoldemHeadsUpPreflop_AKsvsQQ", holdem, "", {"As Ks", "Qd Qc"}},
    {"HoldemThreePlayersPreflop", holdem, "", {"As Ks", "Qd Qc", "7h 6h"}},
    {"HoldemThreePlayersPreflop_AAvsKKvsQQ", holdem, "", holdemThree},
    {"HoldemSixPlayersPreflop", holdem, "", holdemSix},
    {"HoldemNinePlayersPreflop", holdem, "", holdemNine},
    {"HoldemHeadsUpFlop", holdem, "2h 7d Ts", {"As Ks", "Qd Qc"}},
    {"HoldemHeadsUpFlop_AAvsKK", holdem, "2c 7d 9s", {"Ah Ad", "Kh Kd"}},
    {"HoldemHeadsUpFlop_Monotone", holdem, "2h 7h Th", {"Ah Kh", "Qd Qc"}},
    {"HoldemThreePlayersFlop", holdem, "2h 7d Ts", {"As Ks", "Qd Qc", "7h 6h"}},
    {"HoldemNinePlayersFlop", holdem, "2c 7s 3h", holdemNine},
    {"HoldemHeadsUpTurn", holdem, "2c 7d 9s Jh", {"Ah Ad", "Kh Kd"}},
    {"HoldemThreePlayersTurn", holdem, "2h 7d Ts 3h", {"As Ks", "Qd Qc", "7h 6h"}},
    {"ShortDeckHeadsUpPreflop", shortDeckGame, "", {"As Ks", "Qd Qc"}},
    {"ShortDeckThreePlayersPreflop", shortDeckGame, "", shortDeckThree},
    {"ShortDeckSixPlayersPreflop", shortDeckGame, "", shortDeckSix},
    {"ShortDeckNinePlayersPreflop", shortDeckGame, "", shortDeckNine},
    {"ShortDeckHeadsUpFlop", shortDeckGame, "7d 9s Th", {"As Ks", "Qd Qc"}},
    {"ShortDeckHeadsUpTurn", shortDeckGame, "7d 9s Th Jh", {"As Ks", "Qd Qc"}},
    {"Omaha4HeadsUpPreflop", omaha4, "", {"As Ah Ks Kh", "Jd Td 9c 8c"}},
    {"Omaha5HeadsUpPreflop", omaha5, "", {"As Ah Ks Kh 7d", "Jd Td 9c 8c 2s"}},
    {"Omaha6HeadsUpPreflop", omaha6, "", {"As Ah Ks Kh 7d 6d", "Jd Td 9c 8c 2s 3h"}},
    {"Omaha4ThreePlayersPreflop", omaha4, "", omahaThree},
    {"Omaha4SixPlayersPreflop", omaha4, "", omahaSix},
    {"Omaha4NinePlayersPreflop", omaha4, "", omahaNine},
    {"Omaha5ThreePlayersPreflop", omaha5, "", {"As Ah Ks Kh 7d", "Jd Td 9c 8c 2s", "7s 6s 5h 4h Qc"}},
    {"Omaha6ThreePlayersPreflop",
     omaha6,
     "",
     {"As Ah Ks Kh 7d 6d", "Jd Td 9c 8c 2s 3h", "7s 6s 5h 4h Qc Jc"}},
    {"Omaha4HeadsUpFlop", omaha4, "2h 7d Ts", {"As Ah Ks Kh", "Jd Td 9c 8c"}},
    {"Omaha4HeadsUpFlop_Monotone", omaha4, "2h 7h Th", {"As Ah Ks Kh", "Jd Td 9c 8c"}},
    {"Omaha4ThreePlayersFlop", omaha4, "2h 7d Ts", omahaThree},
    {"Omaha4HeadsUpTurn", omaha4, "2h 7d Ts 3c", {"As Ah Ks Kh", "Jd Td 9c 8c"}},
    {"Omaha5HeadsUpFlop", omaha5, "2h 7d Ts", {"As Ah Ks Kh 7c", "Jd Td 9c 8c 2s"}},
    {"Omaha6HeadsUpFlop", omaha6, "2h 7d Ts", {"As Ah Ks Kh 7c 6d", "Jd Td 9c 8c 2s 3h"}},
};

[[maybe_unused]] const bool registered = [] {
    for (const Request& r : requests)
        benchmark::RegisterBenchmark((std::string("BM_ComputeWinRates/") + r.name).c_str(),
                                     BM_ComputeWinRates, r.flags, r.board, r.holes)
            ->Unit(*r.board ? benchmark::kMicrosecond : benchmark::kMillisecond);
    return true;
}();

} // namespace
