#include "WinRatesAgreement.h"

using namespace agreement;

// Whole preflop requests, every completion of the board: the counts, the in-order totals (the path
// taken when the counts leave a rate open) and the rates.
TEST(WinRatesAgreement, RandomPreflopRequests) {
    std::mt19937_64 rng(7);
    const struct {
        GameVariant variant;
        const char* name;
        int headsUp, threePlayers, oddGroups;
    } cases[] = {
        {GameVariant::holdem, "holdem", 12, 3, 3}, {GameVariant::shortDeckHoldem, "short deck", 12, 4, 4},
        {GameVariant::omaha4, "omaha4", 4, 2, 2},  {GameVariant::omaha5, "omaha5", 3, 2, 1},
        {GameVariant::omaha6, "omaha6", 3, 2, 1},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.headsUp; ++i)
            if (!agrees(randomRequest(rng, c.variant, 0, 2, 52, false), std::string(c.name) + " heads-up"))
                return;
        for (int i = 0; i < c.threePlayers; ++i)
            if (!agrees(randomRequest(rng, c.variant, 0, 3, 52, false),
                        std::string(c.name) + " three players"))
                return;
        for (int i = 0; i < c.oddGroups; ++i)
            if (!agrees(randomRequest(rng, c.variant, 0, 4, 52, true),
                        std::string(c.name) + " random groups"))
                return;
    }
}

// Whole preflop requests of three to nine players in every variant (seven at most in six-card Omaha,
// where eight hands leave too few cards), two of each size: the counted paths of larger groups, each
// checked for its counts, its in-order totals and its rates.
TEST(WinRatesAgreement, RandomMultiwayPreflopRequests) {
    std::mt19937_64 rng(13);
    const struct {
        GameVariant variant;
        const char* name;
    } variants[] = {{GameVariant::holdem, "holdem"},
                    {GameVariant::shortDeckHoldem, "short deck"},
                    {GameVariant::omaha4, "omaha4"},
                    {GameVariant::omaha5, "omaha5"},
                    {GameVariant::omaha6, "omaha6"}};
    for (const auto& v : variants) {
        for (size_t players = 3; players <= mostPlayers(v.variant, 0); ++players)
            for (int i = 0; i < 2; ++i)
                if (!agrees(randomRequest(rng, v.variant, 0, players, 52, false),
                            std::string(v.name) + ", " + std::to_string(players) + " players #" +
                                std::to_string(i)))
                    return;
    }
}
