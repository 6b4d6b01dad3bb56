// Registry-held Lua callbacks of a database and the protected call into them.
#include "SqliteCallbacks.h"

#include <new>

namespace lsqlite3 {

Callback* newCallback(lua_State* L, Database* db) {
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // Taking the reference may have run a finalizer that closed the database (the database is arg 1).
    if (!db->open) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        closedDatabaseError(L, 1);
    }
    auto* record = new (std::nothrow) Callback{db, ref, nullptr, db->callbacks};
    if (!record) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        luaL_error(L, "not enough memory");
        return nullptr;
    }
    if (db->callbacks) db->callbacks->prev = record;
    db->callbacks = record;
    return record;
}

void destroyCallback(void* data) {
    auto* record = static_cast<Callback*>(data);
    Database* db = record->db;
    if (record->prev)
        record->prev->next = record->next;
    else if (db->callbacks == record)
        db->callbacks = record->next;
    if (record->next) record->next->prev = record->prev;
    // SQLite destroys a record when it is replaced or fails to register (inside a call that set L), or
    // when the connection closes, after dropCallbacks has let go of the Lua side.
    if (record->ref != LUA_NOREF && db->L) luaL_unref(db->L, LUA_REGISTRYINDEX, record->ref);
    delete record;
}

bool setHook(lua_State* L, Database* db, Hook hook, int functionIndex, int dataIndex) {
    const bool set = !lua_isnoneornil(L, functionIndex);
    int ref = LUA_NOREF;
    if (set) {
        lua_createtable(L, 2, 0);
        lua_pushvalue(L, functionIndex);
        lua_rawseti(L, -2, 1);
        lua_pushvalue(L, dataIndex);
        lua_rawseti(L, -2, 2);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
        if (!db->open) { // closed by a finalizer meanwhile: nothing may call it any more
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
            ref = LUA_NOREF;
        }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, db->hooks[hook]);
    db->hooks[hook] = ref;
    return set;
}

void dropCallbacks(lua_State* L, Database* db) {
    for (int& ref : db->hooks) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        ref = LUA_NOREF;
    }
    for (Callback* record = db->callbacks; record; record = record->next) {
        luaL_unref(L, LUA_REGISTRYINDEX, record->ref);
        record->ref = LUA_NOREF;
    }
}

bool callLua(Database* db, bool locks, lua_CFunction trampoline, void* data) {
    lua_State* L = db->L;
    if (!L || !db->open) return false;
    if (locks) ++db->lockDepth;
    const int status = lua_cpcall(L, trampoline, data);
    if (locks) --db->lockDepth;
    if (status != 0) lua_pop(L, 1);
    return status == 0;
}

void pushCallbackTable(lua_State* L, int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

} // namespace lsqlite3
