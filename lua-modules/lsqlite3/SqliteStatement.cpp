// Prepared statements: making them, binding parameters, stepping, reading columns, finalizing.
// Parameters are always bound through sqlite3_bind_*, never written into the SQL text. Readers pin the
// statement: pushing a string can run a finalizer, which must not free the memory being copied.
#include "SqliteMethods.h"
#include "SqliteValues.h"

#include <climits>
#include <new>

namespace lsqlite3 {

int prepareStatement(lua_State* L, int dbIndex, Database* db, const char* sql, size_t len, bool temporary,
                     const char*& tail) {
    // The box and its environment (which keeps the database alive) exist before the handle does, so
    // that no allocation comes between making the handle and linking it to the database.
    auto* box = static_cast<StatementBox*>(lua_newuserdata(L, sizeof(StatementBox)));
    box->stmt = nullptr;
    luaL_getmetatable(L, statementMeta);
    lua_setmetatable(L, -2);
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, dbIndex);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
    auto* stmt = new (std::nothrow) Statement;
    if (!stmt) return luaL_error(L, "not enough memory");
    stmt->db = db;
    retain(db);
    box->stmt = stmt;
    stmt->temporary = temporary;
    if (!db->open) closedDatabaseError(L, dbIndex); // closed by a finalizer while the box was made

    if (len > size_t(INT_MAX)) return SQLITE_TOOBIG;
    sqlite3_stmt* handle = nullptr;
    const int rc =
        callSqlite(db, L, [&] { return sqlite3_prepare_v2(db->connection, sql, int(len), &handle, &tail); });
    if (rc != SQLITE_OK) {
        sqlite3_finalize(handle);
        return rc;
    }
    if (!db->open) { // closed by a handler that ran during the prepare
        callSqlite(db, nullptr, [&] { return sqlite3_finalize(handle); });
        closedDatabaseError(L, dbIndex);
    }
    if (handle) { // no handle: the text held only blanks or comments, and the statement stays closed
        stmt->handle = handle;
        stmt->open = true;
        linkStatement(stmt);
    }
    return SQLITE_OK;
}

int stepStatement(lua_State* L, Statement* stmt) {
    stmt->running = true;
    const int rc = callSqlite(stmt->db, L, [&] { return sqlite3_step(stmt->handle); });
    stmt->running = false;
    stmt->hasRow = rc == SQLITE_ROW && stmt->open;
    return rc;
}

int resetStatement(lua_State* L, Statement* stmt) {
    stmt->running = true;
    stmt->hasRow = false;
    const int rc = callSqlite(stmt->db, L, [&] { return sqlite3_reset(stmt->handle); });
    stmt->running = false;
    return rc;
}

namespace {

int checkBindIndex(lua_State* L, Statement* stmt, int arg) {
    const int count = sqlite3_bind_parameter_count(stmt->handle);
    const lua_Integer n = luaL_checkinteger(L, arg);
    if (n < 1 || n > count) luaL_error(L, "bind index out of range [1..%d]", count);
    return int(n);
}

// Column numbers start at 0.
int checkColumnIndex(lua_State* L, Statement* stmt, int arg) {
    const int count = sqlite3_column_count(stmt->handle);
    const lua_Integer n = luaL_checkinteger(L, arg);
    if (n < 0 || n >= count) luaL_error(L, "index out of range [0..%d]", count - 1);
    return int(n);
}

int bind(lua_State* L) {
    Statement* stmt = checkStatement(L, 1, Access::Read);
    const int n = checkBindIndex(L, stmt, 2);
    lua_pushinteger(L, bindValue(L, stmt->handle, n, 3));
    return 1;
}

int bindBlob(lua_State* L) {
    size_t len;
    const char* blob = luaL_checklstring(L, 3, &len); // before the statement check: it may allocate
    const lua_Integer n = luaL_checkinteger(L, 2);
    Statement* stmt = checkStatement(L, 1, Access::Read);
    const int index = n >= INT_MIN && n <= INT_MAX ? int(n) : 0;
    lua_pushinteger(L, sqlite3_bind_blob64(stmt->handle, index, blob, len, SQLITE_TRANSIENT));
    return 1;
}

int bindValues(lua_State* L) {
    Statement* stmt = checkStatement(L, 1, Access::Read);
    const int given = lua_gettop(L) - 1;
    const int expected = sqlite3_bind_parameter_count(stmt->handle);
    if (given != expected)
        return luaL_error(L, "incorrect number of parameters to bind (%d given, %d to bind)", given,
                          expected);
    for (int i = 1; i <= given; ++i) {
        const int rc = bindValue(L, stmt->handle, i, i + 1);
        if (rc != SQLITE_OK) {
            lua_pushinteger(L, rc);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

// Parameters named ":name" or "$name" take t.name; every other one (also "@name") takes t[index].
// Reading the table may run Lua (__index), so the statement is pinned.
int bindNames(lua_State* L) {
    luaL_checktype(L, 2, LUA_TTABLE);
    int pin;
    Statement* stmt = pinStatement(L, 1, Access::Read, pin);
    const int count = sqlite3_bind_parameter_count(stmt->handle);
    int rc = SQLITE_OK;
    for (int i = 1; i <= count && rc == SQLITE_OK && stmt->open; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt->handle, i);
        if (name && (name[0] == ':' || name[0] == '$'))
            lua_pushstring(L, name + 1);
        else
            lua_pushinteger(L, i);
        lua_gettable(L, 2);
        rc = bindValue(L, stmt->handle, i, -1);
        lua_pop(L, 1);
    }
    const bool closed = !stmt->open;
    unpin(L, pin);
    if (closed) closedStatementError(L, 1);
    lua_pushinteger(L, rc);
    return 1;
}

int bindParameterCount(lua_State* L) {
    lua_pushinteger(L, sqlite3_bind_parameter_count(checkStatement(L, 1, Access::Read)->handle));
    return 1;
}

int bindParameterName(lua_State* L) {
    const int n = checkBindIndex(L, checkStatement(L, 1, Access::Read), 2);
    int pin;
    Statement* stmt = pinStatement(L, 1, Access::Read, pin);
    const char* name = sqlite3_bind_parameter_name(stmt->handle, n);
    if (name)
        lua_pushstring(L, name);
    else
        lua_pushnil(L);
    unpin(L, pin);
    return 1;
}

int step(lua_State* L) {
    int pin;
    Statement* stmt = pinStatement(L, 1, Access::Move, pin);
    const int rc = stepStatement(L, stmt);
    unpin(L, pin);
    lua_pushinteger(L, rc);
    return 1;
}

// Answers the connection's code after the reset: the failed step's code, if it failed.
int reset(lua_State* L) {
    int pin;
    Statement* stmt = pinStatement(L, 1, Access::Move, pin);
    resetStatement(L, stmt);
    const int rc = stmt->db->connection ? sqlite3_errcode(stmt->db->connection) : SQLITE_OK;
    unpin(L, pin);
    lua_pushinteger(L, rc);
    return 1;
}

int finalize(lua_State* L) {
    Statement* stmt = toStatement(L, 1);
    if (!stmt || !stmt->open) closedStatementError(L, 1);
    lua_pushinteger(L, requestFinalize(stmt));
    return 1;
}

int collect(lua_State* L) {
    auto* box = static_cast<StatementBox*>(luaL_checkudata(L, 1, statementMeta));
    if (Statement* stmt = box->stmt) {
        box->stmt = nullptr;
        requestFinalize(stmt);
        release(stmt);
    }
    return 0;
}

int isOpen(lua_State* L) {
    const Statement* stmt = toStatement(L, 1);
    lua_pushboolean(L, stmt && stmt->open);
    return 1;
}

int toString(lua_State* L) {
    const Statement* stmt = toStatement(L, 1);
    if (stmt && stmt->open)
        lua_pushfstring(L, "sqlite virtual machine (%p)", lua_touserdata(L, 1));
    else
        lua_pushliteral(L, "sqlite virtual machine (closed)");
    return 1;
}

int columns(lua_State* L) {
    lua_pushinteger(L, sqlite3_column_count(checkStatement(L, 1, Access::Read)->handle));
    return 1;
}

int lastInsertRowid(lua_State* L) {
    Statement* stmt = checkStatement(L, 1, Access::Read);
    lua_pushnumber(L, lua_Number(sqlite3_last_insert_rowid(stmt->db->connection)));
    return 1;
}

enum class Field { Name, Type, Value };

void pushField(lua_State* L, sqlite3_stmt* stmt, int column, Field field) {
    const char* text = nullptr;
    if (field == Field::Value) {
        pushColumnValue(L, stmt, column);
        return;
    }
    text = field == Field::Name ? sqlite3_column_name(stmt, column) : sqlite3_column_decltype(stmt, column);
    if (text)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
}

Access accessFor(Field field) {
    return field == Field::Value ? Access::Row : Access::Read;
}

int oneField(lua_State* L, Field field) {
    const int column = checkColumnIndex(L, checkStatement(L, 1, accessFor(field)), 2);
    int pin;
    Statement* stmt = pinStatement(L, 1, accessFor(field), pin);
    pushField(L, stmt->handle, column, field);
    unpin(L, pin);
    return 1;
}

int fieldArray(lua_State* L, Field field) {
    int pin;
    Statement* stmt = pinStatement(L, 1, accessFor(field), pin);
    const int count = sqlite3_column_count(stmt->handle);
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        pushField(L, stmt->handle, i, field);
        lua_rawseti(L, -2, i + 1);
    }
    unpin(L, pin);
    return 1;
}

int fieldList(lua_State* L, Field field) {
    int pin;
    Statement* stmt = pinStatement(L, 1, accessFor(field), pin);
    const int count = sqlite3_column_count(stmt->handle);
    luaL_checkstack(L, count, "too many columns");
    for (int i = 0; i < count; ++i) pushField(L, stmt->handle, i, field);
    unpin(L, pin);
    return count;
}

int fieldTable(lua_State* L, Field field) {
    int pin;
    Statement* stmt = pinStatement(L, 1, accessFor(field), pin);
    const int count = sqlite3_column_count(stmt->handle);
    lua_createtable(L, 0, count);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt->handle, i);
        if (!name) continue;
        lua_pushstring(L, name);
        pushField(L, stmt->handle, i, field);
        lua_rawset(L, -3);
    }
    unpin(L, pin);
    return 1;
}

int getName(lua_State* L) {
    return oneField(L, Field::Name);
}
int getType(lua_State* L) {
    return oneField(L, Field::Type);
}
int getValue(lua_State* L) {
    return oneField(L, Field::Value);
}
int getNames(lua_State* L) {
    return fieldArray(L, Field::Name);
}
int getTypes(lua_State* L) {
    return fieldArray(L, Field::Type);
}
int getValues(lua_State* L) {
    return fieldArray(L, Field::Value);
}
int getUnames(lua_State* L) {
    return fieldList(L, Field::Name);
}
int getUtypes(lua_State* L) {
    return fieldList(L, Field::Type);
}
int getUvalues(lua_State* L) {
    return fieldList(L, Field::Value);
}
int getNamedTypes(lua_State* L) {
    return fieldTable(L, Field::Type);
}
int getNamedValues(lua_State* L) {
    return fieldTable(L, Field::Value);
}

} // namespace

const luaL_Reg statementMethods[] = {
    {"bind", bind},
    {"bind_blob", bindBlob},
    {"bind_names", bindNames},
    {"bind_parameter_count", bindParameterCount},
    {"bind_parameter_name", bindParameterName},
    {"bind_values", bindValues},
    {"columns", columns},
    {"finalize", finalize},
    {"get_name", getName},
    {"get_named_types", getNamedTypes},
    {"type", getNamedTypes},
    {"get_named_values", getNamedValues},
    {"data", getNamedValues},
    {"get_names", getNames},
    {"inames", getNames},
    {"get_type", getType},
    {"get_types", getTypes},
    {"itypes", getTypes},
    {"get_unames", getUnames},
    {"get_utypes", getUtypes},
    {"get_uvalues", getUvalues},
    {"get_value", getValue},
    {"get_values", getValues},
    {"idata", getValues},
    {"isopen", isOpen},
    {"last_insert_rowid", lastInsertRowid},
    {"reset", reset},
    {"step", step},
    {"__gc", collect},
    {"__tostring", toString},
    {nullptr, nullptr},
};

} // namespace lsqlite3
