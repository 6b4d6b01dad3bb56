#include "odds/Outs.h"

#include <algorithm>
#include <array>
#include <climits>

#include "odds/HandEvaluator.h"

namespace odds {

namespace {

struct Candidate {
    Card card;
    CardMask mask = 0;
    int32_t code = 0;
};

// Room for every card of the deck, so building the list never allocates.
struct CandidateList {
    std::array<Candidate, 52> items;
    size_t size = 0;
};

CandidateList candidatesFor(DeckRule deck, const std::vector<Card>& board,
                            const std::vector<PlayerHand>& players) {
    CardMask seen = cardsMask(board);
    for (const PlayerHand& player : players) seen |= cardsMask(player.holeCards);

    CandidateList list;
    for (CardCode code : cardCodeTable) {
        if (deck == DeckRule::shortDeck && !isShortDeckRank(uint8_t(code & 0xFF))) continue;
        const Card card = cardFromCode(code);
        if (seen & cardMask(card)) continue;
        list.items[list.size++] = Candidate{card, cardMask(card), int32_t(code)};
    }
    return list;
}

// Appends the mask of every `size`-card subset of the board's positions.
void appendSubsetMasks(const std::vector<Card>& board, size_t from, int size, CardMask acc,
                       std::vector<CardMask>& out) {
    if (size == 0) {
        out.push_back(acc);
        return;
    }
    for (size_t i = from; i + size <= board.size(); ++i)
        appendSubsetMasks(board, i + 1, size - 1, acc | cardMask(board[i]), out);
}

// Every player's value on the board plus one or two cards still to come (appended in either order:
// both give the same final board), with all the work that does not depend on those cards done once.
//
// The final board's sets are split by how many of the coming cards they take. A set of known cards only
// gives a fixed value. A set that takes one coming card x (only when two are coming) gives the best of
// the player's masks "known part | hole pair" with x, kept per card. A set that takes every coming card
// is evaluated for each candidate from the player's masks "known part | hole pair". A Hold'em hand is a
// single such mask, its hole cards with the whole board.
class ComingCardValues {
  public:
    ComingCardValues(const HandRule& rule, const std::vector<Card>& board,
                     const std::vector<PlayerHand>& players, int coming)
        : deck_(deckOfVariant(rule.variant)), plans_(players.size()) {
        std::vector<CardMask> sets;
        for (size_t i = 0; i < players.size(); ++i) {
            Plan& plan = plans_[i];
            const std::vector<Card>& hole = players[i].holeCards;
            plan.singleBegin = plan.singleEnd = uint32_t(singleMasks_.size());
            plan.allBegin = plan.allEnd = uint32_t(allMasks_.size());
            if (!isOmaha(rule.variant)) {
                if (hole.size() == 2) allMasks_.push_back(cardsMask(hole) | cardsMask(board));
                plan.allEnd = uint32_t(allMasks_.size());
                continue;
            }
            if (hole.size() != holeCardCount(rule.variant)) continue;
            const HolePairMasks pairs = makeHolePairMasks(hole);
            const size_t finalSize = board.size() + size_t(coming);
            if (finalSize == 4 || finalSize == 5) {
                // Exactly three board cards: a set taking j coming cards keeps 3 - j known ones.
                sets.clear();
                appendSubsetMasks(board, 0, 3, 0, sets);
                for (CardMask set : sets)
                    for (CardMask pair : pairs)
                        plan.fixed = std::max(plan.fixed, evaluateStandardHand(set | pair).value);
                if (coming == 2) {
                    sets.clear();
                    appendSubsetMasks(board, 0, 2, 0, sets);
                    appendCombined(sets, pairs, singleMasks_);
                }
                sets.clear();
                appendSubsetMasks(board, 0, 3 - coming, 0, sets);
                appendCombined(sets, pairs, allMasks_);
            } else {
                appendCombined({cardsMask(board)}, pairs, allMasks_);
            }
            plan.singleEnd = uint32_t(singleMasks_.size());
            plan.allEnd = uint32_t(allMasks_.size());
        }
    }

    // With one card coming.
    int32_t valueWith(size_t player, CardMask card) const {
        return bestOf(plans_[player], card, plans_[player].fixed);
    }

    // With two cards coming: the per-card part for every candidate, once.
    void prepareSingles(const CandidateList& candidates) {
        singleValues_.assign(plans_.size() * 52, 0);
        for (size_t i = 0; i < plans_.size(); ++i) {
            const Plan& plan = plans_[i];
            for (size_t c = 0; c < candidates.size; ++c) {
                int32_t best = 0;
                for (uint32_t k = plan.singleBegin; k < plan.singleEnd; ++k)
                    best = std::max(best,
                                    evaluateStandardHand(singleMasks_[k] | candidates.items[c].mask).value);
                singleValues_[i * 52 + candidates.items[c].card] = best;
            }
        }
    }

    // With two cards coming, after prepareSingles.
    int32_t valueWith(size_t player, const Candidate& turn, const Candidate& river) const {
        const Plan& plan = plans_[player];
        const int32_t* singles = &singleValues_[player * 52];
        const int32_t known = std::max({plan.fixed, singles[turn.card], singles[river.card]});
        return bestOf(plan, turn.mask | river.mask, known);
    }

  private:
    struct Plan {
        int32_t fixed = 0;
        uint32_t singleBegin = 0, singleEnd = 0; // into singleMasks_
        uint32_t allBegin = 0, allEnd = 0;       // into allMasks_
    };

    static void appendCombined(const std::vector<CardMask>& sets, const HolePairMasks& pairs,
                               std::vector<CardMask>& out) {
        for (CardMask set : sets)
            for (CardMask pair : pairs) out.push_back(set | pair);
    }

    int32_t bestOf(const Plan& plan, CardMask coming, int32_t best) const {
        for (uint32_t k = plan.allBegin; k < plan.allEnd; ++k)
            best = std::max(best, evaluateHand(allMasks_[k] | coming, deck_).value);
        return best;
    }

    DeckRule deck_; // the variant's straights
    std::vector<Plan> plans_;
    std::vector<CardMask> singleMasks_;
    std::vector<CardMask> allMasks_;
    std::vector<int32_t> singleValues_; // player * 52 + card
};

} // namespace

OutsMap computeOuts(const GameFlags& flags, const std::vector<Card>& board,
                    const std::vector<PlayerHand>& players) {
    OutsMap outs;
    // Records live in the map's nodes, which stay put as the map grows.
    std::vector<OutsRecord*> recordOf(players.size());
    for (size_t i = 0; i < players.size(); ++i) recordOf[i] = &(outs[players[i].uid] = OutsRecord{});
    if (players.empty()) return outs;

    const HandRule rule = handRuleFor(flags);
    const std::vector<int64_t> leaders = findLeaders(rule, board, players);
    for (int64_t uid : leaders) outs[uid].leadStatus = leaders.size() == 1 ? 1 : 3;

    const CandidateList candidates = candidatesFor(rule.deck, board, players);
    const ComingCardValues values(rule, board, players, 1);
    std::vector<int32_t> keys(players.size());
    for (size_t c = 0; c < candidates.size; ++c) {
        const Candidate& candidate = candidates.items[c];
        int32_t best = INT32_MIN;
        size_t leaderCount = 0, leader = 0;
        for (size_t i = 0; i < players.size(); ++i) {
            keys[i] = orderKey(values.valueWith(i, candidate.mask), rule.deck);
            if (keys[i] > best) {
                best = keys[i];
                leaderCount = 0;
            }
            if (keys[i] == best && leaderCount++ == 0) leader = i;
        }
        if (leaderCount == 1) {
            recordOf[leader]->winOuts.push_back(candidate.code);
            continue;
        }
        for (size_t i = 0; i < players.size(); ++i)
            if (keys[i] == best) recordOf[i]->chopOuts.push_back(candidate.code);
    }
    return outs;
}

bool hasRunnerRunnerOuts(const GameFlags& flags, const std::vector<Card>& board,
                         const std::vector<PlayerHand>& players, int64_t uid) {
    std::vector<size_t> targets, others;
    for (size_t i = 0; i < players.size(); ++i) (players[i].uid == uid ? targets : others).push_back(i);
    if (targets.empty()) return false;

    const HandRule rule = handRuleFor(flags);
    const CandidateList candidates = candidatesFor(rule.deck, board, players);
    ComingCardValues values(rule, board, players, 2);
    values.prepareSingles(candidates);
    for (size_t t = 0; t < candidates.size; ++t) {
        for (size_t r = t + 1; r < candidates.size; ++r) {
            const Candidate& turn = candidates.items[t];
            const Candidate& river = candidates.items[r];
            int32_t targetBest = INT32_MIN;
            for (size_t i : targets)
                targetBest = std::max(targetBest, orderKey(values.valueWith(i, turn, river), rule.deck));
            // The uid has an out when one of its players is level with the best of everybody else.
            bool beaten = false;
            for (size_t i : others) {
                if (orderKey(values.valueWith(i, turn, river), rule.deck) > targetBest) {
                    beaten = true;
                    break;
                }
            }
            if (!beaten) return true;
        }
    }
    return false;
}

} // namespace odds
