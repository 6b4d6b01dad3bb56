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

} // namespace

// Requests built so that a rate lies exactly on a half, with shares of 1/3 or 1/5 in it: several
// players hold the same cards (they tie with one another on every board), and dead cards leave 16 or 20
// unseen cards. The counts cannot settle such a rate, so the engine sums the shares in order and must
// give the literal enumeration's integers. In the first request the in-order total of the four equal
// hands stays just below 687.5 and their rate is 687, where rounding the exact value would give 688.
TEST(WinRatesAgreement, RatesExactlyOnAHalf) {
    const struct {
        GameVariant variant;
        std::vector<std::string> holes;
        const char* dead;
    } cases[] = {
        {GameVariant::holdem,
         {"5d 6c", "5d 6c", "5d 6c", "5d 6c", "2h Ah"},
         "2s 3s 5s 6s 7s Ts Js Ks 4h 8h 9h Th Jh Kh 2d 3d 4d 6d 7d 8d 9d Td Jd Qd Kd 2c 4c 5c 7c Tc Jc Ac"},
        {GameVariant::holdem,
         {"Qd 3c", "Qd 3c", "Qd 3c", "5d Ts"},
         "2s 3s 4s 5s 7s 8s 9s Js Ks As 2h 4h 7h Th Kh Ah 2d 3d 4d 6d Kd Ad 2c 4c 5c Tc Jc Qc"},
        {GameVariant::shortDeckHoldem,
         {"7h Kh", "7h Kh", "7h Kh", "Qh Th"},
         "6s 8s Js Qs Ks As 6h 8h Td Jd Ad 7c 8c 9c Tc Ac"},
        {GameVariant::shortDeckHoldem,
         {"9s Qd", "9s Qd", "9s Qd", "9s Qd", "Kd Jd"},
         "Js Ks As 6h Th Qh Ah 6d Ad Tc Qc Ac"},
        {GameVariant::omaha4,
         {"9d Kd 5d Ad", "9d Kd 5d Ad", "9d Kd 5d Ad", "4s 3s 5c 7h"},
         "2s 5s 6s Ts Js Qs Ks As 4h 5h 6h 8h Jh Qh Kh Ah 2d 3d 6d 8d Td Jd Qd 2c 3c 8c Tc Jc"},
        {GameVariant::omaha4,
         {"9d 9h Tc 5h", "9d 9h Tc 5h", "9d 9h Tc 5h", "9d 9h Tc 5h", "9d 9h Tc 5h", "Ts 9c 6c Ah"},
         "3s 5s 6s 7s Js Ks 2h 3h 8h Jh Kh 3d 5d 7d Jd Kd Ad 2c 4c 5c 7c 8c Jc Kc"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Request r{cases[i].variant, {}, oddstest::maskOf(cases[i].dead), oddstest::hands(cases[i].holes), {}};
        r.known |= oddstest::knownOf({}, r.holes);
        r.groups = oddstest::everyone(r.holes.size());
        const std::string label = "request " + std::to_string(i);

        const reference::Outcome expected = referenceOutcome(r);
        ASSERT_TRUE(expected.ties.served) << label;
        EXPECT_TRUE(exactlyOnAHalf(expected.ties.ties[0][0], expected.ties.completions)) << label;
        EXPECT_EQ(countedWinRates(fastTies(r)), std::nullopt) << label;
        agrees(r, label);
        if (i == 0) {
            EXPECT_EQ(fastRates(r)[0][0], 687);
        }
    }
}
