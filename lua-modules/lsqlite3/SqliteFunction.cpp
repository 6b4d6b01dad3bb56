// SQL functions and aggregates written in Lua (db:create_function, db:create_aggregate) and the context
// object their Lua functions receive. A Lua error in them becomes the SQL function's error, with the Lua
// error message.
#include "SqliteCallbacks.h"
#include "SqliteMethods.h"
#include "SqliteValues.h"

#include <climits>
#include <cstdint>

namespace lsqlite3 {
namespace {

// The Lua values of a function, in its callback table.
enum Slot { FunctionSlot = 1, UserDataSlot = 2, FinalSlot = 3, AggregateDataSlot = 4 };

// Lives in the aggregate context SQLite keeps per group (zeroed when made). Its address keys the group's
// data in the AggregateDataSlot table; an entry a discarded group left behind is cleared when the
// address is used again.
struct AggregateState {
    bool started;
    lua_Number count; // steps so far
};

// The context userdata: usable only during the call it was made for.
struct ContextBox {
    sqlite3_context* handle;
    AggregateState* aggregate; // null in a scalar function
};

enum class Phase { Scalar, Step, Final };

struct FunctionCall {
    Callback* record;
    sqlite3_context* handle;
    int argc;
    sqlite3_value** argv;
    Phase phase;
    AggregateState* aggregate;
};

void setAggregateData(lua_State* L, int table, const AggregateState* state, int valueIndex) {
    lua_rawgeti(L, table, AggregateDataSlot);
    lua_pushlightuserdata(L, const_cast<AggregateState*>(state));
    if (valueIndex)
        lua_pushvalue(L, valueIndex);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Runs under lua_cpcall: makes the context and calls the Lua function; its error becomes the SQL error.
int callFunction(lua_State* L) {
    auto* call = static_cast<FunctionCall*>(lua_touserdata(L, 1));
    pushCallbackTable(L, call->record->ref);
    const int table = lua_gettop(L);
    auto* box = static_cast<ContextBox*>(lua_newuserdata(L, sizeof(ContextBox)));
    *box = ContextBox{nullptr, nullptr};
    luaL_getmetatable(L, contextMeta);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, table);
    lua_setfenv(L, -2);
    *box = ContextBox{call->handle, call->aggregate};
    const int context = lua_gettop(L);

    AggregateState* state = call->aggregate;
    if (state && !state->started) {
        state->started = true;
        setAggregateData(L, table, state, 0);
    }
    if (call->phase == Phase::Step) ++state->count;

    lua_rawgeti(L, table, call->phase == Phase::Final ? FinalSlot : FunctionSlot);
    lua_pushvalue(L, context);
    int args = 1;
    if (call->phase != Phase::Final) {
        luaL_checkstack(L, call->argc, "too many arguments");
        for (int i = 0; i < call->argc; ++i) pushSqliteValue(L, call->argv[i]);
        args += call->argc;
    }
    const int status = lua_pcall(L, args, 0, 0);
    // The context is unusable from here on. This must happen here: once this function returns, the
    // collector may free the context before the caller could reach it.
    *box = ContextBox{nullptr, nullptr};
    if (status != 0) {
        size_t len;
        const char* message = lua_tolstring(L, -1, &len);
        if (message)
            sqlite3_result_error(call->handle, message, len > size_t(INT_MAX) ? INT_MAX : int(len));
        else
            sqlite3_result_error(call->handle, "error in a Lua function", -1);
    }
    if (call->phase == Phase::Final) setAggregateData(L, table, state, 0);
    return 0;
}

void run(FunctionCall& call) {
    Database* db = call.record->db;
    const bool ran = call.record->ref != LUA_NOREF && callLua(db, false, callFunction, &call);
    if (!ran)
        sqlite3_result_error(
            call.handle, db->open ? "error in a Lua function" : "attempt to use closed sqlite database", -1);
}

void runScalar(sqlite3_context* handle, int argc, sqlite3_value** argv) {
    FunctionCall call{
        static_cast<Callback*>(sqlite3_user_data(handle)), handle, argc, argv, Phase::Scalar, nullptr};
    run(call);
}

void runStep(sqlite3_context* handle, int argc, sqlite3_value** argv) {
    auto* state = static_cast<AggregateState*>(sqlite3_aggregate_context(handle, sizeof(AggregateState)));
    if (!state) return sqlite3_result_error_nomem(handle);
    FunctionCall call{
        static_cast<Callback*>(sqlite3_user_data(handle)), handle, argc, argv, Phase::Step, state};
    run(call);
}

void runFinal(sqlite3_context* handle) {
    auto* state = static_cast<AggregateState*>(sqlite3_aggregate_context(handle, sizeof(AggregateState)));
    if (!state) return sqlite3_result_error_nomem(handle);
    FunctionCall call{
        static_cast<Callback*>(sqlite3_user_data(handle)), handle, 0, nullptr, Phase::Final, state};
    run(call);
}

// create_function(name, nargs, f [, ud]) and create_aggregate(name, nargs, step, final [, ud]).
int create(lua_State* L, bool aggregate) {
    const char* name = luaL_checkstring(L, 2);
    const lua_Integer nargs = luaL_checkinteger(L, 3);
    luaL_checktype(L, 4, LUA_TFUNCTION);
    if (aggregate) luaL_checktype(L, 5, LUA_TFUNCTION);
    const int userData = aggregate ? 6 : 5;
    lua_settop(L, userData);
    int pin;
    Database* db = pinDatabase(L, 1, true, pin);
    lua_createtable(L, 4, 0);
    lua_pushvalue(L, 4);
    lua_rawseti(L, -2, FunctionSlot);
    lua_pushvalue(L, userData);
    lua_rawseti(L, -2, UserDataSlot);
    if (aggregate) {
        lua_pushvalue(L, 5);
        lua_rawseti(L, -2, FinalSlot);
        lua_newtable(L);
        lua_rawseti(L, -2, AggregateDataSlot);
    }
    Callback* record = newCallback(L, db);
    const int n = nargs >= INT_MIN && nargs <= INT_MAX ? int(nargs) : INT_MIN; // SQLite refuses the latter
    const int rc = callSqlite(db, L, [&] {
        return sqlite3_create_function_v2(db->connection, name, n, SQLITE_UTF8, record,
                                          aggregate ? nullptr : runScalar, aggregate ? runStep : nullptr,
                                          aggregate ? runFinal : nullptr, destroyCallback);
    });
    unpin(L, pin);
    lua_pushboolean(L, rc == SQLITE_OK);
    return 1;
}

int createFunction(lua_State* L) {
    return create(L, false);
}

int createAggregate(lua_State* L) {
    return create(L, true);
}

ContextBox* checkContext(lua_State* L) {
    auto* box = static_cast<ContextBox*>(luaL_checkudata(L, 1, contextMeta));
    if (!box->handle) luaL_argerror(L, 1, "attempt to use sqlite function context outside its function");
    return box;
}

ContextBox* checkAggregateContext(lua_State* L) {
    ContextBox* box = checkContext(L);
    if (!box->aggregate) luaL_error(L, "attempt to call aggregate method from a scalar function");
    return box;
}

// Argument conversions come before the context check; none of the result setters allocates after it.
int result(lua_State* L) {
    switch (lua_type(L, 2)) {
    case LUA_TNONE:
    case LUA_TNIL:
        sqlite3_result_null(checkContext(L)->handle);
        break;
    case LUA_TNUMBER:
        sqlite3_result_double(checkContext(L)->handle, lua_tonumber(L, 2));
        break;
    case LUA_TSTRING: {
        size_t len;
        const char* s = lua_tolstring(L, 2, &len);
        sqlite3_result_text64(checkContext(L)->handle, s, len, SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    default:
        checkContext(L);
        return luaL_error(L, "invalid result type %s", luaL_typename(L, 2));
    }
    return 0;
}

int resultNull(lua_State* L) {
    sqlite3_result_null(checkContext(L)->handle);
    return 0;
}

int resultNumber(lua_State* L) {
    const lua_Number v = luaL_checknumber(L, 2);
    sqlite3_result_double(checkContext(L)->handle, v);
    return 0;
}

// Out-of-range numbers saturate rather than meet an undefined conversion.
int resultInt(lua_State* L) {
    const lua_Number v = luaL_checknumber(L, 2);
    sqlite3_int64 n = 0;
    if (v >= 9223372036854775807.0)
        n = INT64_MAX;
    else if (v <= -9223372036854775808.0)
        n = INT64_MIN;
    else if (v == v)
        n = sqlite3_int64(v);
    sqlite3_result_int64(checkContext(L)->handle, n);
    return 0;
}

int resultText(lua_State* L) {
    size_t len;
    const char* s = luaL_checklstring(L, 2, &len);
    sqlite3_result_text64(checkContext(L)->handle, s, len, SQLITE_TRANSIENT, SQLITE_UTF8);
    return 0;
}

int resultBlob(lua_State* L) {
    size_t len;
    const char* s = luaL_checklstring(L, 2, &len);
    sqlite3_result_blob64(checkContext(L)->handle, s, len, SQLITE_TRANSIENT);
    return 0;
}

int resultError(lua_State* L) {
    size_t len;
    const char* s = luaL_checklstring(L, 2, &len);
    sqlite3_result_error(checkContext(L)->handle, s, len > size_t(INT_MAX) ? INT_MAX : int(len));
    return 0;
}

int userData(lua_State* L) {
    checkContext(L);
    lua_getfenv(L, 1);
    lua_rawgeti(L, -1, UserDataSlot);
    return 1;
}

int getAggregateData(lua_State* L) {
    const ContextBox* box = checkAggregateContext(L);
    lua_getfenv(L, 1);
    lua_rawgeti(L, -1, AggregateDataSlot);
    lua_pushlightuserdata(L, box->aggregate);
    lua_rawget(L, -2);
    return 1;
}

int setAggregateDataMethod(lua_State* L) {
    const ContextBox* box = checkAggregateContext(L);
    lua_settop(L, 2);
    lua_getfenv(L, 1);
    setAggregateData(L, 3, box->aggregate, 2);
    return 0;
}

int aggregateCount(lua_State* L) {
    lua_pushnumber(L, checkAggregateContext(L)->aggregate->count);
    return 1;
}

int contextToString(lua_State* L) {
    luaL_checkudata(L, 1, contextMeta);
    lua_pushfstring(L, "sqlite function context (%p)", lua_touserdata(L, 1));
    return 1;
}

} // namespace

const luaL_Reg databaseFunctionMethods[] = {
    {"create_function", createFunction},
    {"create_aggregate", createAggregate},
    {nullptr, nullptr},
};

const luaL_Reg contextMethods[] = {
    {"result", result},
    {"result_null", resultNull},
    {"result_number", resultNumber},
    {"result_double", resultNumber},
    {"result_int", resultInt},
    {"result_text", resultText},
    {"result_blob", resultBlob},
    {"result_error", resultError},
    {"user_data", userData},
    {"get_aggregate_data", getAggregateData},
    {"set_aggregate_data", setAggregateDataMethod},
    {"aggregate_count", aggregateCount},
    {"__tostring", contextToString},
    {nullptr, nullptr},
};

} // namespace lsqlite3
