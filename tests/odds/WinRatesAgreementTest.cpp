#include "WinRatesAgreement.h"

#include "CardText.h"
#include "WinRateRequests.h"

#include <numeric>
#include <optional>

using namespace agreement;

namespace {

const GameVariant variants[] = {GameVariant::holdem, GameVariant::shortDeckHoldem, GameVariant::omaha4,
                                GameVariant::omaha5, GameVariant::omaha6};
const char* names[] = {"holdem", "short deck", "omaha4", "omaha5", "omaha6"};

} // namespace

// Small requests of every variant and board, one group of everybody or random groups (members may
// repeat): dead cards keep the boards before the flop to C(16, 5) or fewer completions, so that the
// literal enumeration stays quick under the sanitizers too.
TEST(WinRatesAgreement, RandomSmallRequests) {
    std::mt19937_64 rng(20261214);
    for (size_t v = 0; v < std::size(variants); ++v)
        for (size_t boardSize : {0, 3, 4})
            for (int i = 0; i < 40; ++i) {
                const size_t players = 1 + rng() % mostPlayers(variants[v], boardSize);
                const size_t maxUnseen = boardSize == 0 ? 5 + rng() % 12 : 52;
                const Request r =
                    randomRequest(rng, variants[v], boardSize, players, maxUnseen, rng() % 3 == 0);
                if (!agrees(r, std::string(names[v]) + " board " + std::to_string(boardSize) + " #" +
                                   std::to_string(i)))
                    return;
            }
}

// Whole flop and turn requests of two to nine players in every variant (seven at most in six-card
// Omaha), counted by classes of completions: cards dealt at random, or mostly from one suit (monotone
// boards, suited hands, flushes made and drawing); in some, dead cards or random groups; now and then a
// board card named twice.
TEST(WinRatesAgreement, RandomFlopAndTurnRequests) {
    std::mt19937_64 rng(19);
    for (size_t v = 0; v < std::size(variants); ++v)
        for (size_t boardSize : {3, 4})
            for (size_t players = 2; players <= mostPlayers(variants[v], boardSize); ++players)
                for (int i = 0; i < 4; ++i) {
                    const size_t maxUnseen = i == 2 ? 8 + rng() % 24 : 52;
                    Request r =
                        randomRequest(rng, variants[v], boardSize, players, maxUnseen, i == 3, i % 2 == 1);
                    if (rng() % 8 == 0) r.board[rng() % boardSize] = r.board[0];
                    if (!agrees(r, std::string(names[v]) + " board " + std::to_string(boardSize) + ", " +
                                       std::to_string(players) + " players #" + std::to_string(i)))
                        return;
                }
}

// Large groups (players repeated) beside a small one: 60 members, too many for the packed judgement of
// the in-order path and still counted; 70, too many to count, so summed in order only.
TEST(WinRatesAgreement, LargeGroups) {
    std::mt19937_64 rng(56);
    for (size_t v = 0; v < std::size(variants); ++v)
        for (size_t boardSize : {0, 3})
            for (size_t members : {60, 70}) {
                Request r = randomRequest(rng, variants[v], boardSize, 3, boardSize == 0 ? 12 : 52, false);
                r.groups = {std::vector<int32_t>(members), {2, 0}};
                for (int32_t& m : r.groups[0]) m = int32_t(rng() % 3);
                if (!agrees(r, std::string(names[v]) + " board " + std::to_string(boardSize) + ", " +
                                   std::to_string(members) + " members"))
                    return;
            }
}

namespace {

// True when the rate of a member whose completions fell as `ties` says is exactly a half:
// 10000 * sum(ties[t - 1] / t) / completions = m + 1/2, in integers over the common multiple of the t.
bool exactlyOnAHalf(const std::vector<int64_t>& ties, uint64_t completions) {
    int64_t common = 1;
    for (size_t t = 1; t <= ties.size(); ++t)
        if (ties[t - 1] != 0) common = std::lcm(common, int64_t(t));
    int64_t twiceRate = 0; // 2 * rate * common * completions
    for (size_t t = 1; t <= ties.size(); ++t) twiceRate += 20000 * ties[t - 1] * (common / int64_t(t));
    const int64_t unit = common * int64_t(completions);
    return twiceRate % (2 * unit) == unit;
}

// Whether the counts leave some member's rate to the in-order sum.
bool someRateUnsettled(const TieTally& tally) {
    for (const auto& group : tally.ties)
        for (const std::vector<int64_t>& ties : group)
            if (!countedWinRate(ties, tally.completions)) return true;
    return false;
}

} // namespace

// Requests built so that the first player's rate lies exactly on a half, with shares of 1/3 or 1/5 in
// it: several players hold the same cards (they tie with one another on every board), and dead cards
// leave the unseen cards that put the rate there; before the flop, on the flop and on the turn. The counts
// cannot settle such a rate, so the engine sums the shares in order and must give the literal
// enumeration's integers. Where the in-order total stays just below the half, the rate is the one below
// what rounding the exact value would give: 687 in the first request, not 688.
TEST(WinRatesAgreement, RatesExactlyOnAHalf) {
    const struct {
        GameVariant variant;
        const char* board;
        std::vector<std::string> holes;
        const char* dead;
        int32_t firstRate;
    } cases[] = {
        {GameVariant::holdem,
         "",
         {"5d 6c", "5d 6c", "5d 6c", "5d 6c", "2h Ah"},
         "2s 3s 5s 6s 7s Ts Js Ks 4h 8h 9h Th Jh Kh 2d 3d 4d 6d 7d 8d 9d Td Jd Qd Kd 2c 4c 5c 7c Tc Jc Ac",
         687},
        {GameVariant::holdem,
         "",
         {"Qd 3c", "Qd 3c", "Qd 3c", "5d Ts"},
         "2s 3s 4s 5s 7s 8s 9s Js Ks As 2h 4h 7h Th Kh Ah 2d 3d 4d 6d Kd Ad 2c 4c 5c Tc Jc Qc",
         2188},
        {GameVariant::shortDeckHoldem,
         "",
         {"7h Kh", "7h Kh", "7h Kh", "Qh Th"},
         "6s 8s Js Qs Ks As 6h 8h Td Jd Ad 7c 8c 9c Tc Ac",
         1563},
        {GameVariant::shortDeckHoldem,
         "",
         {"9s Qd", "9s Qd", "9s Qd", "9s Qd", "Kd Jd"},
         "Js Ks As 6h Th Qh Ah 6d Ad Tc Qc Ac",
         1063},
        {GameVariant::omaha4,
         "",
         {"9d Kd 5d Ad", "9d Kd 5d Ad", "9d Kd 5d Ad", "4s 3s 5c 7h"},
         "2s 5s 6s Ts Js Qs Ks As 4h 5h 6h 8h Jh Qh Kh Ah 2d 3d 6d 8d Td Jd Qd 2c 3c 8c Tc Jc",
         1563},
        {GameVariant::omaha4,
         "",
         {"9d 9h Tc 5h", "9d 9h Tc 5h", "9d 9h Tc 5h", "9d 9h Tc 5h", "9d 9h Tc 5h", "Ts 9c 6c Ah"},
         "3s 5s 6s 7s Js Ks 2h 3h 8h Jh Kh 3d 5d 7d Jd Kd Ad 2c 4c 5c 7c 8c Jc Kc",
         938},
        {GameVariant::holdem,
         "Kh 6h 6c",
         {"3c Jc", "3c Jc", "3c Jc", "3c Jc", "Qs 7d"},
         "Ac 8c 5s 4h Jd Ah 2h 5c 9s 6d Qd Qc 4s 8h Ad Qh Td Kd Th 4c Kc 9h 9d 7h 3s Tc 7s 3h 8d",
         1012},
        {GameVariant::holdem,
         "7h Jh Jd As",
         {"9s Qc", "9s Qc", "9s Qc", "Th 4h"},
         "4s 2h 7c 3s Ah Qh Qd Ks 6c 8h Qs 3c 6h Kh 5c 2c Kc 5s 7d 4c 8c Ac 9h 3h Ad Ts Kd 8s 4d Tc 9d 3d Jc "
         "2s 8d 5h",
         2812},
        {GameVariant::shortDeckHoldem,
         "Qs 9d 9h",
         {"8d Js", "8d Js", "8d Js", "8d Js", "Ks 6c", "6s Jh"},
         "Qh 9c Ah Jc As Kh 7s Td Qd Kd",
         1437},
        {GameVariant::shortDeckHoldem,
         "Kh 7s Jh Js",
         {"9s 8c", "9s 8c", "9s 8c", "9s 8c", "9s 8c", "6s 9h"},
         "Jd Qh 9c Qs Tc Th As 6d 7h Ac 7c Kd",
         1562},
        {GameVariant::omaha4,
         "Jd 5h 3s",
         {"Ts 9c Ad Jc", "Ts 9c Ad Jc", "Ts 9c Ad Jc", "Ts 9c Ad Jc", "Jh 5d Th Ks"},
         "Kh 3d Js 5s Qd Qc As Kc 2c Qh 4d Qs 8c 6h Td 3c 9h 7s 8d 4h 2s 8h 7c 4s 6c",
         1162},
        {GameVariant::omaha4,
         "3c Kh 7h 2s",
         {"4c 9h Kd Js", "4c 9h Kd Js", "4c 9h Kd Js", "Qc 2d 8h Td", "As Qh 6s Qs"},
         "Jh 7c 8d 5d",
         2187},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Request r{
            c.variant, oddstest::cardsOf(c.board), oddstest::maskOf(c.dead), oddstest::hands(c.holes), {}};
        r.known |= oddstest::knownOf(r.board, r.holes);
        r.groups = oddstest::everyone(r.holes.size());
        const std::string label = "request " + std::to_string(i);

        const reference::Outcome expected = referenceOutcome(r);
        ASSERT_TRUE(expected.ties.served) << label;
        EXPECT_TRUE(exactlyOnAHalf(expected.ties.ties[0][0], expected.ties.completions)) << label;
        const TieTally ties = fastTies(r);
        ASSERT_TRUE(ties.served) << label;
        EXPECT_TRUE(someRateUnsettled(ties)) << label;
        agrees(r, label);
        EXPECT_EQ(fastRates(r)[0][0], c.firstRate) << label;
    }
}
