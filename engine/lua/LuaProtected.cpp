#include "lua/LuaProtected.h"

#include "base/Log.h"

namespace luaprotected {

namespace {

// The registry entry a body's result waits in; its address is the key.
const char resultSlot = 0;

void pushSlotKey(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&resultSlot));
}

int readGlobal(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, static_cast<const char*>(lua_touserdata(L, 1)));
    keepResult(L);
    return 0;
}

// Logs the error value a failed protected call left and pops it. Its text only when it is a string:
// converting a number would allocate, outside protection.
void logAndPopError(lua_State* L, const char* what, const char* name) {
    const char* message =
        lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(an error object that is no string)";
    cocos2d::log("[LUA ERROR] %s%s: %s", what, name, message);
    lua_pop(L, 1);
}

} // namespace

bool run(lua_State* L, lua_CFunction body, void* argument, const char* what) {
    if (lua_cpcall(L, body, argument) == 0) return true;
    logAndPopError(L, what, "");
    return false;
}

void keepResult(lua_State* L) {
    pushSlotKey(L);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void takeResult(lua_State* L) {
    // Reading and clearing an entry that exists allocates nothing.
    pushSlotKey(L);
    lua_rawget(L, LUA_REGISTRYINDEX);
    pushSlotKey(L);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void pushGlobal(lua_State* L, const char* name, Failure failure) {
    if (lua_cpcall(L, readGlobal, const_cast<char*>(name)) != 0) {
        if (failure == Failure::Logged) {
            logAndPopError(L, "reading the global ", name);
        } else {
            lua_pop(L, 1);
        }
        lua_pushnil(L);
        return;
    }
    takeResult(L);
}

} // namespace luaprotected
