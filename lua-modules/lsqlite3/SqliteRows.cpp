// Row iterators: db:rows/nrows/urows over a temporary statement that the end of the rows finalizes, and
// stmt:rows/nrows/urows over a statement that the end of the rows resets. Each returns the iterator and
// the statement; the iterator steps the statement it is called with, so `f(stmt)` works by hand too.
#include "SqliteMethods.h"
#include "SqliteValues.h"

namespace lsqlite3 {
namespace {

// One step: the row in the asked shape, or nothing at the end. A failed step (or a failed Lua SQL
// function) raises the connection's message once the statement is finalized or reset.
int iterate(lua_State* L, RowShape shape, bool finalizeAtEnd) {
    int pin;
    Statement* stmt = pinStatement(L, 1, Access::Move, pin);
    const int rc = stepStatement(L, stmt);
    if (rc == SQLITE_ROW) {
        const int count = pushRow(L, stmt->handle, shape);
        unpin(L, pin);
        return count;
    }
    if (finalizeAtEnd)
        requestFinalize(stmt); // released when the pin goes
    else if (stmt->open)
        resetStatement(L, stmt);
    if (rc != SQLITE_DONE) {
        pushErrorMessage(L, stmt->db, rc);
        unpin(L, pin);
        return lua_error(L);
    }
    unpin(L, pin);
    return 0;
}

int databaseRowsNext(lua_State* L) {
    return iterate(L, RowShape::Array, true);
}
int databaseNrowsNext(lua_State* L) {
    return iterate(L, RowShape::Named, true);
}
int databaseUrowsNext(lua_State* L) {
    return iterate(L, RowShape::Unpacked, true);
}
int statementRowsNext(lua_State* L) {
    return iterate(L, RowShape::Array, false);
}
int statementNrowsNext(lua_State* L) {
    return iterate(L, RowShape::Named, false);
}
int statementUrowsNext(lua_State* L) {
    return iterate(L, RowShape::Unpacked, false);
}

// Prepares the query (a compile error is raised with the connection's message) and answers the
// iterator and its temporary statement.
int databaseRows(lua_State* L, lua_CFunction next) {
    size_t len;
    const char* sql = luaL_checklstring(L, 2, &len);
    int pin;
    Database* db = pinDatabase(L, 1, true, pin);
    const char* tail = nullptr;
    const int rc = prepareStatement(L, 1, db, sql, len, true, tail);
    if (rc != SQLITE_OK) raiseDatabaseError(L, db, rc);
    unpin(L, pin);
    lua_pushcfunction(L, next);
    lua_insert(L, -2);
    return 2;
}

int statementRows(lua_State* L, lua_CFunction next) {
    checkStatement(L, 1, Access::Read);
    lua_settop(L, 1);
    lua_pushcfunction(L, next);
    lua_insert(L, 1);
    return 2;
}

int dbRows(lua_State* L) {
    return databaseRows(L, databaseRowsNext);
}
int dbNrows(lua_State* L) {
    return databaseRows(L, databaseNrowsNext);
}
int dbUrows(lua_State* L) {
    return databaseRows(L, databaseUrowsNext);
}
int stmtRows(lua_State* L) {
    return statementRows(L, statementRowsNext);
}
int stmtNrows(lua_State* L) {
    return statementRows(L, statementNrowsNext);
}
int stmtUrows(lua_State* L) {
    return statementRows(L, statementUrowsNext);
}

} // namespace

const luaL_Reg databaseRowMethods[] = {
    {"rows", dbRows},
    {"nrows", dbNrows},
    {"urows", dbUrows},
    {nullptr, nullptr},
};

const luaL_Reg statementRowMethods[] = {
    {"rows", stmtRows},
    {"nrows", stmtNrows},
    {"urows", stmtUrows},
    {nullptr, nullptr},
};

} // namespace lsqlite3
