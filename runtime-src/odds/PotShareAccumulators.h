// The two ways an enumeration adds up the shares of its completions.
//
// PotShareFold repeats addPotShares completion after completion, over flat arrays: the same additions
// in the same order, so the same doubles, whatever the group sizes.
//
// TieCounter counts, for every member, the completions he wins alone or shares with t - 1 others: exact
// integers, which may be added in any order and in bulk (countedWinRate turns them into rates).
//
// Both compare order keys: a player's HandValue mapped so that plain integer order is the ranking's
// order (see orderKey in DeckRule.h).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "odds/WinRateRequest.h"

namespace odds {

class PotShareFold {
  public:
    // The tied members of one group on one completion: bit j for member position j of the group, the
    // number of them in bits 56-63. Serves groups of up to 56 members (see outcomesFit).
    using Outcome = uint64_t;

    explicit PotShareFold(const PlayerGroups& playerGroups) {
        for (const std::vector<int32_t>& members : playerGroups) {
            members_.insert(members_.end(), members.begin(), members.end());
            ends_.push_back(uint32_t(members_.size()));
            largest_ = std::max(largest_, members.size());
        }
        totals_.assign(members_.size(), 0.0);
        shares_.assign(largest_ + 1, 0.0);
        for (size_t k = 1; k <= largest_; ++k) shares_[k] = tieShare(k);
    }

    // One completion: keys holds one order key per player.
    void add(const int32_t* keys) {
        if (outcomesFit()) {
            for (size_t g = 0; g < ends_.size(); ++g) apply(g, outcome(g, keys));
            return;
        }
        size_t begin = 0;
        for (uint32_t end : ends_) {
            const int32_t best = bestKey(keys, begin, end);
            size_t k = 0;
            for (size_t j = begin; j < end; ++j) k += keys[members_[j]] == best;
            const double share = shares_[k];
            for (size_t j = begin; j < end; ++j)
                if (keys[members_[j]] == best) totals_[j] += share;
            begin = end;
        }
    }

    // The same in two steps, for callers that meet the same keys again: outcome() judges group g,
    // apply() adds its shares; add() is apply(g, outcome(g, keys)) for every g when outcomesFit().
    size_t groupCount() const { return ends_.size(); }
    bool outcomesFit() const { return largest_ <= 56; }
    Outcome outcome(size_t g, const int32_t* keys) const {
        const size_t begin = g ? ends_[g - 1] : 0, end = ends_[g];
        const int32_t best = bestKey(keys, begin, end);
        Outcome tied = 0;
        for (size_t j = begin; j < end; ++j) tied |= Outcome(keys[members_[j]] == best) << (j - begin);
        return tied | Outcome(std::popcount(tied)) << 56;
    }
    void apply(size_t g, Outcome outcome) {
        const double share = shares_[outcome >> 56];
        double* totals = &totals_[g ? ends_[g - 1] : 0];
        for (Outcome m = outcome & ((Outcome{1} << 56) - 1); m != 0; m &= m - 1)
            totals[std::countr_zero(m)] += share;
    }

    ShareTotals totals(const PlayerGroups& playerGroups) const {
        ShareTotals out;
        size_t j = 0;
        for (const std::vector<int32_t>& members : playerGroups) {
            out.emplace_back(totals_.begin() + j, totals_.begin() + j + members.size());
            j += members.size();
        }
        return out;
    }

  private:
    // The best key of the members, starting from 0 as the share step does (keys are never negative).
    int32_t bestKey(const int32_t* keys, size_t begin, size_t end) const {
        int32_t best = 0;
        for (size_t j = begin; j < end; ++j) best = std::max(best, keys[members_[j]]);
        return best;
    }

    std::vector<int32_t> members_; // the player of every member position, group after group
    std::vector<uint32_t> ends_;   // where each group's members end in members_
    size_t largest_ = 0;
    std::vector<double> totals_;
    std::vector<double> shares_; // shares_[k]: the share of each of k tied members
};

class TieCounter {
  public:
    // The tied members of one group: bit j for member position j.
    using Outcome = uint64_t;

    // True when every group has 1 to 64 members, the groups it can count.
    static bool serves(const PlayerGroups& playerGroups) {
        for (const std::vector<int32_t>& members : playerGroups)
            if (members.empty() || members.size() > 64) return false;
        return true;
    }

    explicit TieCounter(const PlayerGroups& playerGroups) {
        size_t counts = 0;
        begins_.reserve(playerGroups.size() + 1);
        countBegins_.reserve(playerGroups.size());
        for (const std::vector<int32_t>& members : playerGroups) {
            begins_.push_back(uint32_t(members_.size()));
            countBegins_.push_back(counts);
            members_.insert(members_.end(), members.begin(), members.end());
            counts += members.size() * members.size();
        }
        begins_.push_back(uint32_t(members_.size()));
        counts_.assign(counts, 0);
    }

    size_t groupCount() const { return countBegins_.size(); }
    size_t groupSize(size_t g) const { return begins_[g + 1] - begins_[g]; }
    // The player of member position j of group g.
    int32_t member(size_t g, size_t j) const { return members_[begins_[g] + j]; }

    // The members of group g with the best of the players' order keys (starting from 0 as the share
    // step does; keys are never negative).
    Outcome outcome(size_t g, const int32_t* keys) const {
        const int32_t* m = &members_[begins_[g]];
        const size_t n = groupSize(g);
        int32_t best = 0;
        for (size_t j = 0; j < n; ++j) best = std::max(best, keys[m[j]]);
        Outcome tied = 0;
        for (size_t j = 0; j < n; ++j) tied |= Outcome(keys[m[j]] == best) << j;
        return tied;
    }

    // `ways` completions (negative to take them back) on which `tied` share group g.
    void add(size_t g, Outcome tied, int64_t ways) {
        if (tied == 0) return;
        const size_t n = groupSize(g);
        int64_t* c = &counts_[countBegins_[g] + std::popcount(tied) - 1];
        for (; tied != 0; tied &= tied - 1) c[std::countr_zero(tied) * n] += ways;
    }
    // `ways` completions on which the players' order keys are `keys`, in every group.
    void add(const int32_t* keys, int64_t ways) {
        for (size_t g = 0; g < groupCount(); ++g) add(g, outcome(g, keys), ways);
    }
    // `ways` completions on which member j of group g was one of t tied members.
    void addTies(size_t g, size_t j, size_t t, int64_t ways) {
        counts_[countBegins_[g] + j * groupSize(g) + t - 1] += ways;
    }

    // Every rate, when the counts settle each one (countedWinRate); nothing when any is left open.
    std::optional<GroupRates> countedRates(uint64_t completions) const {
        GroupRates rates(groupCount());
        std::vector<int64_t> ties;
        for (size_t g = 0; g < groupCount(); ++g) {
            const size_t n = groupSize(g);
            rates[g].reserve(n);
            for (size_t j = 0; j < n; ++j) {
                const auto row = counts_.begin() + ptrdiff_t(countBegins_[g] + j * n);
                ties.assign(row, row + ptrdiff_t(n));
                const std::optional<int32_t> rate = countedWinRate(ties, completions);
                if (!rate) return std::nullopt;
                rates[g].push_back(*rate);
            }
        }
        return rates;
    }

    TieTally tally(uint64_t completions) const {
        TieTally out{true, {}, completions};
        for (size_t g = 0; g < groupCount(); ++g) {
            auto& group = out.ties.emplace_back();
            const size_t n = groupSize(g);
            for (size_t j = 0; j < n; ++j) {
                const auto row = counts_.begin() + ptrdiff_t(countBegins_[g] + j * n);
                group.emplace_back(row, row + ptrdiff_t(n));
            }
        }
        return out;
    }

  private:
    std::vector<int32_t> members_;    // the player of every member position, group after group
    std::vector<uint32_t> begins_;    // where each group's members begin in members_, and the end
    std::vector<size_t> countBegins_; // where each group's counts begin: n * n of them, member-major
    std::vector<int64_t> counts_;
};

} // namespace odds
