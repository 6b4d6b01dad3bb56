// Every seven-card hand of the 52-card deck, for the evaluator's census test and its benchmark.
#pragma once

#include "odds/Card.h"

namespace oddstest {

inline constexpr long sevenCardHandCount = 133784560; // C(52, 7)

// Calls visit(mask) for each of the hands in deck order, the mask built one card at a time as the
// enumerations build theirs. Always inlined, so that the visit folds into the innermost loop: inlined
// late, the loops are first optimised around an opaque call, which costs the evaluator's benchmark
// about a tenth of its speed.
template <class Visit> [[gnu::always_inline]] inline void forEachSevenCardHand(Visit&& visit) {
    using odds::CardMask;
    for (int a = 0; a < 52; ++a) {
        const CardMask ma = CardMask{1} << a;
        for (int b = a + 1; b < 52; ++b) {
            const CardMask mb = ma | CardMask{1} << b;
            for (int c = b + 1; c < 52; ++c) {
                const CardMask mc = mb | CardMask{1} << c;
                for (int d = c + 1; d < 52; ++d) {
                    const CardMask md = mc | CardMask{1} << d;
                    for (int e = d + 1; e < 52; ++e) {
                        const CardMask me = md | CardMask{1} << e;
                        for (int f = e + 1; f < 52; ++f) {
                            const CardMask mf = me | CardMask{1} << f;
                            for (int g = f + 1; g < 52; ++g) visit(mf | CardMask{1} << g);
                        }
                    }
                }
            }
        }
    }
}

} // namespace oddstest
