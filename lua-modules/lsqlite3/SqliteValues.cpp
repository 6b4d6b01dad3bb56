// Conversions between SQLite values and Lua values.
#include "SqliteValues.h"

extern "C" {
#include <lauxlib.h>
}

namespace lsqlite3 {

void pushColumnValue(lua_State* L, sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        lua_pushnumber(L, lua_Number(sqlite3_column_int64(stmt, column)));
        break;
    case SQLITE_FLOAT:
        lua_pushnumber(L, sqlite3_column_double(stmt, column));
        break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        lua_pushlstring(L, text ? text : "", text ? size_t(sqlite3_column_bytes(stmt, column)) : 0);
        break;
    }
    case SQLITE_BLOB: {
        const void* blob = sqlite3_column_blob(stmt, column);
        lua_pushlstring(L, blob ? static_cast<const char*>(blob) : "",
                        blob ? size_t(sqlite3_column_bytes(stmt, column)) : 0);
        break;
    }
    default:
        lua_pushnil(L);
    }
}

void pushSqliteValue(lua_State* L, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        lua_pushnumber(L, lua_Number(sqlite3_value_int64(value)));
        break;
    case SQLITE_FLOAT:
        lua_pushnumber(L, sqlite3_value_double(value));
        break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        lua_pushlstring(L, text ? text : "", text ? size_t(sqlite3_value_bytes(value)) : 0);
        break;
    }
    case SQLITE_BLOB: {
        const void* blob = sqlite3_value_blob(value);
        lua_pushlstring(L, blob ? static_cast<const char*>(blob) : "",
                        blob ? size_t(sqlite3_value_bytes(value)) : 0);
        break;
    }
    default:
        lua_pushnil(L);
    }
}

int bindValue(lua_State* L, sqlite3_stmt* stmt, int n, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return sqlite3_bind_null(stmt, n);
    case LUA_TNUMBER:
        return sqlite3_bind_double(stmt, n, lua_tonumber(L, index));
    case LUA_TBOOLEAN:
        return sqlite3_bind_int(stmt, n, lua_toboolean(L, index) ? 1 : 0);
    case LUA_TSTRING: {
        size_t len;
        const char* s = lua_tolstring(L, index, &len);
        return sqlite3_bind_text64(stmt, n, s, len, SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
    return luaL_error(L, "index (%d) - invalid data type for bind (%s)", n, luaL_typename(L, index));
}

int pushRow(lua_State* L, sqlite3_stmt* stmt, RowShape shape) {
    const int columns = sqlite3_data_count(stmt);
    if (shape == RowShape::Unpacked) {
        luaL_checkstack(L, columns, "too many columns");
        for (int i = 0; i < columns; ++i) pushColumnValue(L, stmt, i);
        return columns;
    }
    if (shape == RowShape::Array) {
        lua_createtable(L, columns, 0);
        for (int i = 0; i < columns; ++i) {
            pushColumnValue(L, stmt, i);
            lua_rawseti(L, -2, i + 1);
        }
        return 1;
    }
    lua_createtable(L, 0, columns);
    for (int i = 0; i < columns; ++i) {
        // The name belongs to the statement, which is pinned, so it outlives the allocation.
        const char* name = sqlite3_column_name(stmt, i);
        if (!name) continue; // out of memory in SQLite
        lua_pushstring(L, name);
        pushColumnValue(L, stmt, i);
        lua_rawset(L, -3);
    }
    return 1;
}

} // namespace lsqlite3
