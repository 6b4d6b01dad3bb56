#include "LuaBuffers.h"

#include "LuaHandles.h"

#include <cmath>
#include <cstring>

namespace pbc::lua {

namespace {

// Registry keys: the addresses of these.
const char regionsKey = 0;       // pointer -> region (weak values: a collected region is forgotten)
const char writerRegionsKey = 0; // writer -> array of its regions (weak keys)
const char anchorsKey = 0;       // {pointer, length} table -> region (weak keys)

void pushRegistryTable(lua_State* L, const char* key) {
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void newWeakTable(lua_State* L, const char* key, const char* mode) {
    pushRegistryTable(L, key);
    const bool exists = lua_istable(L, -1);
    lua_pop(L, 1);
    if (exists) return; // the module opened again: keep the regions handed out
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

void openBuffers(lua_State* L) {
    newWeakTable(L, &regionsKey, "v");
    newWeakTable(L, &writerRegionsKey, "k");
    newWeakTable(L, &anchorsKey, "k");
}

void* pushRegion(lua_State* L, std::string_view bytes) {
    void* region = lua_newuserdata(L, bytes.size());
    if (!bytes.empty()) std::memcpy(region, bytes.data(), bytes.size());
    pushRegistryTable(L, &regionsKey);
    lua_pushlightuserdata(L, region);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return region;
}

std::string_view regionBytes(lua_State* L, const void* pointer, double length) {
    if (!(length >= 0) || length != std::floor(length)) fail("bad data length");
    if (length == 0) return {};
    pushRegistryTable(L, &regionsKey);
    lua_pushlightuserdata(L, const_cast<void*>(pointer));
    lua_rawget(L, -2);
    lua_remove(L, -2);
    // The region stays on the stack: it keeps the bytes alive while the caller reads them.
    if (lua_type(L, -1) != LUA_TUSERDATA || length > double(lua_objlen(L, -1)))
        fail("the pointer is not to protobuf data that is still alive");
    return {static_cast<const char*>(lua_touserdata(L, -1)), size_t(length)};
}

std::string_view dataArgument(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA) {
        const double length = luaL_checknumber(L, index + 1);
        return regionBytes(L, lua_touserdata(L, index), length);
    }
    return stringArgument(L, index);
}

void keepWithWriter(lua_State* L, int writer) {
    pushRegistryTable(L, &writerRegionsKey);
    lua_pushvalue(L, writer);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, writer);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushvalue(L, -3);
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    lua_pop(L, 2);
}

void forgetWriterRegions(lua_State* L, int writer) {
    pushRegistryTable(L, &writerRegionsKey);
    lua_pushvalue(L, writer);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        pushRegistryTable(L, &regionsKey);
        const int count = int(lua_objlen(L, -2));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, -2, i);
            lua_pushlightuserdata(L, lua_touserdata(L, -1));
            lua_pushnil(L);
            lua_rawset(L, -4);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        lua_pushvalue(L, writer);
        lua_pushnil(L);
        lua_rawset(L, -4);
    }
    lua_pop(L, 2);
}

void pushSlice(lua_State* L, std::string_view bytes) {
    void* region = pushRegion(L, bytes);
    lua_createtable(L, 2, 0);
    lua_pushlightuserdata(L, region);
    lua_rawseti(L, -2, 1);
    lua_pushnumber(L, double(bytes.size()));
    lua_rawseti(L, -2, 2);
    pushRegistryTable(L, &anchorsKey);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -4);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_remove(L, -2);
}

} // namespace pbc::lua
