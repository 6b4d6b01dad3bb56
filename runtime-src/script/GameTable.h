// The game table a script passes to getOuts and getWinRate, read from Lua.
//
//   board       = { <any key> = card code, ... }
//   game_status = { <flag name> = number, ... }    a flag is set when its value is 1
//   <any key>   = { uid = number, <any key> = card code, ... }    one player
//
// Every key is a string or a number (used by its text), every outer value a table, every inner value
// a number or a text Lua converts to one.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <string>

// Outer key text -> inner key text -> value. Key texts are cut at their first zero byte; std::string
// orders them byte by byte as unsigned values, a prefix first ("10" before "9").
using GameTable = std::map<std::string, std::map<std::string, int32_t>>;

// The number truncated toward zero; out of the 32-bit range, and NaN, give -2147483648.
int32_t truncateToInt32(double number);

// Reads the table at the absolute stack index with a raw walk (metatables play no part). False, with
// nothing read kept, when a key is neither a string nor a number, an outer value is not a table, or an
// inner value is not a number. A later key with the text of an earlier one replaces its entry.
// Leaves the Lua stack as it found it. Allocates nothing in Lua, so no finalizer can run and nothing
// raises while it walks.
bool readGameTable(lua_State* L, int index, GameTable& table);
