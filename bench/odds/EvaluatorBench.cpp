// evaluateHand throughput on one core, in evaluations per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "SevenCardHands.h"
#include "odds/Odds.h"

using namespace odds;

// Every seven-card hand in deck order, the mask built one card at a time as enumerations do.
static void BM_EvaluateAllSevenCardHands(benchmark::State& state) {
    for (auto _ : state) {
        uint32_t sum = 0;
        oddstest::forEachSevenCardHand(
            [&](CardMask hand) { sum += uint32_t(evaluateStandardHand(hand).value); });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * oddstest::sevenCardHandCount);
}
BENCHMARK(BM_EvaluateAllSevenCardHands)->Unit(benchmark::kMillisecond);

// Random seven-card hands in shuffled order: no help from the branch predictor or the caches.
static void BM_EvaluateShuffledSevenCardHands(benchmark::State& state) {
    std::mt19937_64 rng(42);
    std::vector<CardMask> hands(1 << 20);
    std::vector<Card> deck = fullDeck;
    for (auto& h : hands) {
        for (int i = 0; i < 7; ++i) std::swap(deck[i], deck[i + rng() % (52 - i)]);
        h = 0;
        for (int i = 0; i < 7; ++i) h |= cardMask(deck[i]);
    }
    for (auto _ : state) {
        uint32_t sum = 0;
        for (CardMask h : hands) sum += uint32_t(evaluateStandardHand(h).value);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(hands.size()));
}
BENCHMARK(BM_EvaluateShuffledSevenCardHands)->Unit(benchmark::kMillisecond);
