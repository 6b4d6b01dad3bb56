#include "odds/GameRules.h"

namespace odds {

GameVariant gameVariantOf(const GameFlags& flags) {
    if (hasFlag(flags, "is_plo")) {
        if (hasFlag(flags, "is_plo5")) return GameVariant::omaha5;
        if (hasFlag(flags, "is_plo6")) return GameVariant::omaha6;
        return GameVariant::omaha4;
    }
    return hasFlag(flags, "is_short_deck") ? GameVariant::shortDeckHoldem : GameVariant::holdem;
}

HandRule handRuleFor(const GameFlags& flags) {
    return HandRule{gameVariantOf(flags), deckRuleFor(hasFlag(flags, "is_short_deck"))};
}

} // namespace odds
