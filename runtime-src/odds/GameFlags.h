// The game flags of a request: the "game_status" keys a script set to 1. Only the presence of a key
// counts; the stored value is never read.
#pragma once

#include <map>
#include <string>

namespace odds {

using GameFlags = std::map<std::string, bool>;

inline bool hasFlag(const GameFlags& flags, const std::string& name) {
    return flags.find(name) != flags.end();
}

} // namespace odds
