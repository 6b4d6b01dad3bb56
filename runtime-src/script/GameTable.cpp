#include "GameTable.h"

#include <cstdio>

namespace {

// The key's text. Nothing here may allocate in Lua: an allocation can run a script's finalizer, which
// could change the table being walked and make lua_next fail. So a number key is written as Lua writes
// numbers rather than converted by lua_tolstring, which would also change the key in place.
std::string keyText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        char text[LUAI_MAXNUMBER2STR];
        std::snprintf(text, sizeof text, LUA_NUMBER_FMT, static_cast<double>(lua_tonumber(L, index)));
        return text;
    }
    return std::string(lua_tostring(L, index));
}

bool readInner(lua_State* L, int index, std::map<std::string, int32_t>& inner) {
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        if (!lua_isstring(L, -2) || !lua_isnumber(L, -1)) return false;
        inner[keyText(L, -2)] = truncateToInt32(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return true;
}

bool readOuter(lua_State* L, int index, GameTable& table) {
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        if (!lua_isstring(L, -2) || !lua_istable(L, -1)) return false;
        std::map<std::string, int32_t> inner;
        if (!readInner(L, lua_gettop(L), inner)) return false;
        table[keyText(L, -2)] = std::move(inner);
        lua_pop(L, 1);
    }
    return true;
}

} // namespace

int32_t truncateToInt32(double number) {
    // Written so that NaN fails the test; converting a double outside the range is undefined.
    if (!(number > -2147483649.0 && number < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(number);
}

bool readGameTable(lua_State* L, int index, GameTable& table) {
    const int top = lua_gettop(L);
    const bool ok = readOuter(L, index, table);
    lua_settop(L, top);
    if (!ok) table.clear();
    return ok;
}
