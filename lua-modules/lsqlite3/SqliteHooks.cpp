// The database's handlers written in Lua (busy, progress, trace, update, commit, rollback) and
// collations. Each handler is f(ud, ...); a nil function removes it. Errors in a handler are swallowed:
// a busy handler then gives up, a progress handler interrupts, the others go on as if it returned nothing.
#include "SqliteCallbacks.h"
#include "SqliteMethods.h"

#include <cstdint>

namespace lsqlite3 {
namespace {

struct HookCall {
    Database* db;
    Hook hook;
    int tries;
    const char* text;
    int operation;
    const char* databaseName;
    const char* tableName;
    sqlite3_int64 rowid;
    bool answer; // the handler's result, as a truth value
};

int callHook(lua_State* L) {
    auto* call = static_cast<HookCall*>(lua_touserdata(L, 1));
    pushCallbackTable(L, call->db->hooks[call->hook]);
    lua_rawgeti(L, -1, 1);
    lua_rawgeti(L, -2, 2);
    int args = 1;
    switch (call->hook) {
    case BusyHook:
        lua_pushinteger(L, call->tries);
        args = 2;
        break;
    case TraceHook:
        lua_pushstring(L, call->text);
        args = 2;
        break;
    case UpdateHook:
        lua_pushinteger(L, call->operation);
        lua_pushstring(L, call->databaseName);
        lua_pushstring(L, call->tableName);
        lua_pushnumber(L, lua_Number(call->rowid));
        args = 5;
        break;
    default:
        break;
    }
    lua_call(L, args, 1);
    call->answer = lua_toboolean(L, -1);
    return 0;
}

// SQLite forbids the busy, progress, update, commit and rollback handlers to use the connection.
bool runHook(HookCall& call) {
    if (call.db->hooks[call.hook] == LUA_NOREF) return false;
    return callLua(call.db, call.hook != TraceHook, callHook, &call);
}

HookCall hookCall(void* db, Hook hook) {
    return HookCall{static_cast<Database*>(db), hook, 0, nullptr, 0, nullptr, nullptr, 0, false};
}

// A true answer retries; false, an error or a closed database gives up with BUSY.
int onBusy(void* db, int tries) {
    HookCall call = hookCall(db, BusyHook);
    call.tries = tries;
    return runHook(call) && call.answer ? 1 : 0;
}

// Any true answer (0 included) interrupts, and so does an error or a closed database.
int onProgress(void* db) {
    HookCall call = hookCall(db, ProgressHook);
    return !runHook(call) || call.answer ? 1 : 0;
}

void onTrace(void* db, const char* sql) {
    HookCall call = hookCall(db, TraceHook);
    call.text = sql;
    runHook(call);
}

void onUpdate(void* db, int operation, const char* databaseName, const char* tableName, sqlite3_int64 rowid) {
    HookCall call = hookCall(db, UpdateHook);
    call.operation = operation;
    call.databaseName = databaseName;
    call.tableName = tableName;
    call.rowid = rowid;
    runHook(call);
}

// A true answer turns the commit into a rollback.
int onCommit(void* db) {
    HookCall call = hookCall(db, CommitHook);
    return runHook(call) && call.answer ? 1 : 0;
}

void onRollback(void* db) {
    HookCall call = hookCall(db, RollbackHook);
    runHook(call);
}

// Pins the database and checks the handler argument (a function or nil).
Database* beginSetting(lua_State* L, int functionIndex, int& pin) {
    if (!lua_isnoneornil(L, functionIndex)) luaL_checktype(L, functionIndex, LUA_TFUNCTION);
    lua_settop(L, functionIndex + 1);
    return pinDatabase(L, 1, true, pin);
}

int busyHandler(lua_State* L) {
    int pin;
    Database* db = beginSetting(L, 2, pin);
    const bool set = setHook(L, db, BusyHook, 2, 3);
    sqlite3_busy_handler(db->connection, set ? onBusy : nullptr, db);
    unpin(L, pin);
    return 0;
}

// Replaces any busy handler (a Lua one included) with SQLite's waiting; 0 or less turns waiting off.
int busyTimeout(lua_State* L) {
    const lua_Integer ms = luaL_checkinteger(L, 2);
    lua_settop(L, 1);
    lua_pushnil(L);
    int pin;
    Database* db = pinDatabase(L, 1, true, pin);
    setHook(L, db, BusyHook, 2, 2);
    sqlite3_busy_timeout(db->connection, ms > INT32_MAX ? INT32_MAX : ms < 0 ? 0 : int(ms));
    unpin(L, pin);
    return 0;
}

// progress_handler(n, f, ud): f(ud) every n virtual machine steps.
int progressHandler(lua_State* L) {
    const bool set = !lua_isnoneornil(L, 3);
    const lua_Integer steps = set ? luaL_checkinteger(L, 2) : 0;
    int pin;
    Database* db = beginSetting(L, 3, pin);
    setHook(L, db, ProgressHook, 3, 4);
    const int n = steps > INT32_MAX ? INT32_MAX : steps < 0 ? 0 : int(steps);
    sqlite3_progress_handler(db->connection, n, db->hooks[ProgressHook] != LUA_NOREF ? onProgress : nullptr,
                             db);
    unpin(L, pin);
    return 0;
}

// Sets or clears (nil) one of the hooks that take a function and an optional value, with
// install(db, set) telling SQLite.
template <class Install> int setPlainHook(lua_State* L, Hook kind, Install install) {
    int pin;
    Database* db = beginSetting(L, 2, pin);
    install(db, setHook(L, db, kind, 2, 3));
    unpin(L, pin);
    return 0;
}

int trace(lua_State* L) {
    return setPlainHook(L, TraceHook, [](Database* db, bool set) {
        sqlite3_trace(db->connection, set ? onTrace : nullptr, db);
    });
}

int updateHook(lua_State* L) {
    return setPlainHook(L, UpdateHook, [](Database* db, bool set) {
        sqlite3_update_hook(db->connection, set ? onUpdate : nullptr, db);
    });
}

int commitHook(lua_State* L) {
    return setPlainHook(L, CommitHook, [](Database* db, bool set) {
        sqlite3_commit_hook(db->connection, set ? onCommit : nullptr, db);
    });
}

int rollbackHook(lua_State* L) {
    return setPlainHook(L, RollbackHook, [](Database* db, bool set) {
        sqlite3_rollback_hook(db->connection, set ? onRollback : nullptr, db);
    });
}

struct CollateCall {
    Callback* record;
    int length[2];
    const void* text[2];
    int result;
};

int callCollate(lua_State* L) {
    auto* call = static_cast<CollateCall*>(lua_touserdata(L, 1));
    pushCallbackTable(L, call->record->ref);
    lua_rawgeti(L, -1, 1);
    for (int i = 0; i < 2; ++i)
        lua_pushlstring(L, static_cast<const char*>(call->text[i]), size_t(call->length[i]));
    lua_call(L, 2, 1);
    const lua_Number order = lua_tonumber(L, -1);
    call->result = order < 0 ? -1 : order > 0 ? 1 : 0;
    return 0;
}

// f(a, b) answers a negative, zero or positive number; an error (which cannot reach SQLite) counts as 0.
int collate(void* record, int length1, const void* text1, int length2, const void* text2) {
    CollateCall call{static_cast<Callback*>(record), {length1, length2}, {text1, text2}, 0};
    if (call.record->ref == LUA_NOREF || !callLua(call.record->db, false, callCollate, &call)) return 0;
    return call.result;
}

// create_collation(name, f): f nil removes the collation.
int createCollation(lua_State* L) {
    const char* name = luaL_checkstring(L, 2);
    const bool set = !lua_isnoneornil(L, 3);
    int pin;
    Database* db = beginSetting(L, 3, pin);
    if (!set) {
        callSqlite(db, L, [&] {
            return sqlite3_create_collation_v2(db->connection, name, SQLITE_UTF8, nullptr, nullptr, nullptr);
        });
    } else {
        lua_createtable(L, 1, 0);
        lua_pushvalue(L, 3);
        lua_rawseti(L, -2, 1);
        Callback* record = newCallback(L, db);
        callSqlite(db, L, [&] {
            const int rc = sqlite3_create_collation_v2(db->connection, name, SQLITE_UTF8, record, collate,
                                                       destroyCallback);
            if (rc != SQLITE_OK)
                destroyCallback(record); // unlike the other interfaces, SQLite leaves it to us
            return rc;
        });
    }
    unpin(L, pin);
    return 0;
}

} // namespace

const luaL_Reg databaseHookMethods[] = {
    {"busy_handler", busyHandler},
    {"busy_timeout", busyTimeout},
    {"progress_handler", progressHandler},
    {"trace", trace},
    {"update_hook", updateHook},
    {"commit_hook", commitHook},
    {"rollback_hook", rollbackHook},
    {"create_collation", createCollation},
    {nullptr, nullptr},
};

} // namespace lsqlite3
