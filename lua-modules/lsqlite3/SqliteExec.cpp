// db:exec(sql [, callback [, udata]]): runs every statement of the text and answers SQLite's code.
//
// The callback is called once per result row as callback(udata, ncols, values, names). `values` is one
// table reused for every row of the call (NULL clears an entry); `names` is made at the first row and
// reused for every later row, even of a later statement. The callback must answer 0 to go on: any other
// answer, no answer or an error aborts the exec, which then answers sqlite3.ABORT.
#include "SqliteMethods.h"

#include <cstring>

namespace lsqlite3 {
namespace {

struct ExecCall {
    lua_State* L;
    Database* db;
    int trampoline; // stack index, in exec's frame, of the closure that calls the Lua callback
    int columns;
    char** values;
    char** names;
};

// Upvalues: the callback, its udata, the values table and the names table (nil until the first row).
// Answers whether the exec goes on.
int callRowCallback(lua_State* L) {
    const auto* call = static_cast<const ExecCall*>(lua_touserdata(L, 1));
    const int values = lua_upvalueindex(3), names = lua_upvalueindex(4);
    if (lua_isnil(L, names)) {
        lua_createtable(L, call->columns, 0);
        for (int i = 0; i < call->columns; ++i) {
            lua_pushstring(L, call->names[i]);
            lua_rawseti(L, -2, i + 1);
        }
        lua_replace(L, names);
    }
    for (int i = 0; i < call->columns; ++i) {
        if (call->values[i])
            lua_pushstring(L, call->values[i]);
        else
            lua_pushnil(L);
        lua_rawseti(L, values, i + 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushinteger(L, call->columns);
    lua_pushvalue(L, values);
    lua_pushvalue(L, names);
    lua_call(L, 4, 1);
    lua_pushboolean(L, lua_isnumber(L, -1) && lua_tonumber(L, -1) == 0);
    return 1;
}

// Called by sqlite3_exec inside exec's own C frame, so the trampoline's stack index is valid; the Lua
// side runs under lua_pcall and nothing here raises.
int execRow(void* data, int columns, char** values, char** names) {
    auto* call = static_cast<ExecCall*>(data);
    if (!call->db->open) return 1; // the callback closed the database: stop
    call->columns = columns;
    call->values = values;
    call->names = names;
    lua_State* L = call->L;
    lua_pushvalue(L, call->trampoline);
    lua_pushlightuserdata(L, call);
    const bool goOn = lua_pcall(L, 1, 1, 0) == 0 && lua_toboolean(L, -1);
    lua_pop(L, 1);
    return goOn ? 0 : 1;
}

int exec(lua_State* L) {
    size_t len;
    const char* sql = luaL_checklstring(L, 2, &len);
    luaL_argcheck(L, std::strlen(sql) == len, 2, "SQL text contains zeros");
    const bool withCallback = !lua_isnoneornil(L, 3);
    if (withCallback) luaL_checktype(L, 3, LUA_TFUNCTION);
    checkUsableDatabase(L, 1);
    lua_settop(L, 4);
    ExecCall call{L, nullptr, 0, 0, nullptr, nullptr};
    if (withCallback) {
        lua_pushvalue(L, 3);
        lua_pushvalue(L, 4);
        lua_newtable(L);
        lua_pushnil(L);
        lua_pushcclosure(L, callRowCallback, 4);
        call.trampoline = lua_gettop(L);
    }
    luaL_checkstack(L, 4, "exec");
    int pin;
    Database* db = pinDatabase(L, 1, true, pin);
    call.db = db;
    const int rc = callSqlite(db, L, [&] {
        return sqlite3_exec(db->connection, sql, withCallback ? execRow : nullptr, &call, nullptr);
    });
    unpin(L, pin);
    lua_pushinteger(L, rc);
    return 1;
}

} // namespace

const luaL_Reg databaseExecMethods[] = {
    {"exec", exec},
    {"execute", exec},
    {nullptr, nullptr},
};

} // namespace lsqlite3
