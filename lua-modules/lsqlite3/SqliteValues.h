// Values between SQLite and Lua 5.1: integers and reals become numbers, text and blobs strings, NULL
// nil; numbers bind as reals, strings as text, booleans as 1 or 0, nil as NULL.
#pragma once

#include <sqlite3.h>

extern "C" {
#include <lua.h>
}

namespace lsqlite3 {

// Both push one value (they allocate: the statement or value must stay valid, i.e. be pinned).
void pushColumnValue(lua_State* L, sqlite3_stmt* stmt, int column);
void pushSqliteValue(lua_State* L, sqlite3_value* value);

// Binds the Lua value at `index` to parameter `n` and answers SQLite's code; a value of another type
// raises "index (n) - invalid data type for bind (type)". Makes no Lua allocation otherwise.
int bindValue(lua_State* L, sqlite3_stmt* stmt, int n, int index);

// Shapes of a result row: an array, a table by column name, or the values themselves.
enum class RowShape { Array, Named, Unpacked };
// Pushes the current row of a pinned statement; answers the number of values pushed.
int pushRow(lua_State* L, sqlite3_stmt* stmt, RowShape shape);

} // namespace lsqlite3
