#include "odds/WinRates.h"

#include "odds/GameRules.h"
#include "odds/HoldemWinRates.h"
#include "odds/OmahaWinRates.h"

namespace odds {

namespace {

// The enumeration that serves the game.
WinRateEnumeration enumerationFor(GameVariant variant) {
    switch (variant) {
    case GameVariant::holdem:
        return holdemWinRates;
    case GameVariant::shortDeckHoldem:
        return shortDeckWinRates;
    case GameVariant::omaha4:
        return omaha4WinRates;
    case GameVariant::omaha5:
        return omaha5WinRates;
    case GameVariant::omaha6:
        return omaha6WinRates;
    }
    return holdemWinRates;
}

} // namespace

std::vector<int32_t> computeWinRates(GameFlags flags, const std::vector<Card>& board,
                                     const std::vector<std::vector<Card>>& holeLists) {
    CardMask known = cardsMask(board);
    for (const std::vector<Card>& hole : holeLists) known |= cardsMask(hole);

    PlayerGroups groups(1);
    groups[0].reserve(holeLists.size());
    for (size_t p = 0; p < holeLists.size(); ++p) groups[0].push_back(int32_t(p));

    const GroupRates rates = enumerationFor(gameVariantOf(flags))(board, known, holeLists, groups);
    return rates.empty() ? std::vector<int32_t>{} : rates.front();
}

} // namespace odds
