// Database methods: prepare, the connection's state and error, closing.
#include "SqliteMethods.h"

namespace lsqlite3 {
namespace {

// Finalizes every statement (they become closed), finishes every backup, then closes the connection.
// Inside a call that still uses it the connection closes when that call ends; Lua sees it closed now.
int close(lua_State* L) {
    Database* db = toDatabase(L, 1);
    if (!db || !db->open) closedDatabaseError(L, 1);
    lua_pushinteger(L, requestClose(L, db));
    return 1;
}

int collect(lua_State* L) {
    auto* box = static_cast<DatabaseBox*>(luaL_checkudata(L, 1, databaseMeta));
    if (Database* db = box->db) {
        box->db = nullptr;
        requestClose(L, db);
        release(db);
    }
    return 0;
}

int isOpen(lua_State* L) {
    const Database* db = toDatabase(L, 1);
    lua_pushboolean(L, db && db->open);
    return 1;
}

int toString(lua_State* L) {
    const Database* db = toDatabase(L, 1);
    if (db && db->open)
        lua_pushfstring(L, "sqlite database (%p)", lua_touserdata(L, 1));
    else
        lua_pushliteral(L, "sqlite database (closed)");
    return 1;
}

int errcode(lua_State* L) {
    lua_pushinteger(L, sqlite3_errcode(checkOpenDatabase(L, 1)->connection));
    return 1;
}

int errmsg(lua_State* L) {
    int pin;
    Database* db = pinDatabase(L, 1, false, pin);
    pushErrorMessage(L, db, SQLITE_OK);
    unpin(L, pin);
    return 1;
}

int changes(lua_State* L) {
    lua_pushinteger(L, sqlite3_changes(checkOpenDatabase(L, 1)->connection));
    return 1;
}

int totalChanges(lua_State* L) {
    lua_pushinteger(L, sqlite3_total_changes(checkOpenDatabase(L, 1)->connection));
    return 1;
}

int lastInsertRowid(lua_State* L) {
    lua_pushnumber(L, lua_Number(sqlite3_last_insert_rowid(checkOpenDatabase(L, 1)->connection)));
    return 1;
}

int interrupt(lua_State* L) {
    sqlite3_interrupt(checkOpenDatabase(L, 1)->connection);
    return 0;
}

int dbFilename(lua_State* L) {
    const char* name = luaL_checkstring(L, 2);
    int pin;
    Database* db = pinDatabase(L, 1, false, pin);
    const char* filename = sqlite3_db_filename(db->connection, name);
    if (filename)
        lua_pushstring(L, filename);
    else
        lua_pushnil(L);
    unpin(L, pin);
    return 1;
}

// Finalizes the open statements, or only the row iterators' when the argument is true.
int closeVm(lua_State* L) {
    Database* db = checkOpenDatabase(L, 1);
    const bool temporaryOnly = lua_toboolean(L, 2);
    for (Statement* stmt = db->statements; stmt;) {
        Statement* next = stmt->next;
        if (stmt->open && (!temporaryOnly || stmt->temporary)) requestFinalize(stmt);
        stmt = next;
    }
    return 0;
}

// Answers the statement and the rest of the text, or nil and SQLite's code. Text without a statement
// gives a closed statement.
int prepare(lua_State* L) {
    size_t len;
    const char* sql = luaL_checklstring(L, 2, &len);
    int pin;
    Database* db = pinDatabase(L, 1, true, pin);
    const char* tail = nullptr;
    const int rc = prepareStatement(L, 1, db, sql, len, false, tail);
    if (rc != SQLITE_OK) {
        unpin(L, pin);
        lua_pushnil(L);
        lua_pushinteger(L, rc);
        return 2;
    }
    if (tail)
        lua_pushlstring(L, tail, size_t(sql + len - tail));
    else
        lua_pushliteral(L, "");
    unpin(L, pin);
    return 2;
}

} // namespace

const luaL_Reg databaseMethods[] = {
    {"close", close},
    {"isopen", isOpen},
    {"prepare", prepare},
    {"errcode", errcode},
    {"error_code", errcode},
    {"errmsg", errmsg},
    {"error_message", errmsg},
    {"changes", changes},
    {"total_changes", totalChanges},
    {"last_insert_rowid", lastInsertRowid},
    {"interrupt", interrupt},
    {"close_vm", closeVm},
    {"db_filename", dbFilename},
    {"__gc", collect},
    {"__tostring", toString},
    {nullptr, nullptr},
};

} // namespace lsqlite3
