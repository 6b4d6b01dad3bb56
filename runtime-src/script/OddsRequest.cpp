#include "OddsRequest.h"

namespace {

// A card code's card, when it is one of the deck's 52.
bool appendCard(int32_t value, std::vector<odds::Card>& cards) {
    const odds::Card card = odds::cardFromCode(static_cast<odds::CardCode>(value));
    if (card.index >= 52) return false;
    cards.push_back(card);
    return true;
}

} // namespace

bool deriveOddsRequest(const GameTable& table, OddsRequest& request) {
    for (const auto& [key, inner] : table) {
        if (key == "board") {
            for (const auto& [cardKey, value] : inner) {
                if (!appendCard(value, request.board)) return false;
            }
        } else if (key == "game_status") {
            for (const auto& [name, value] : inner) {
                if (value == 1) request.flags[name] = true;
            }
        } else {
            odds::PlayerHand& player = request.players.emplace_back();
            for (const auto& [cardKey, value] : inner) {
                if (cardKey == "uid") {
                    player.uid = value;
                } else if (!appendCard(value, player.holeCards)) {
                    return false;
                }
            }
        }
    }
    return true;
}

odds::OutsMap answerOuts(const OddsRequest& request) {
    odds::OutsMap outs = odds::computeOuts(request.flags, request.board, request.players);
    if (!odds::hasFlag(request.flags, "is_flop")) return outs;
    for (auto& [uid, record] : outs) {
        if (record.winOuts.empty() && record.chopOuts.empty()) {
            record.riverHasOuts =
                odds::hasRunnerRunnerOuts(request.flags, request.board, request.players, uid);
        }
    }
    return outs;
}

WinRateAnswer answerWinRates(const OddsRequest& request) {
    WinRateAnswer answer;
    std::vector<std::vector<odds::Card>> holeLists;
    holeLists.reserve(request.players.size());
    answer.uids.reserve(request.players.size());
    for (const odds::PlayerHand& player : request.players) {
        holeLists.push_back(player.holeCards);
        // Uids are read as 32-bit values; widening them kept every bit.
        answer.uids.push_back(static_cast<int32_t>(player.uid));
    }
    answer.rates = odds::computeWinRates(request.flags, request.board, holeLists);
    return answer;
}
