// Lua functions that SQLite calls back: SQL functions, aggregates, collations and the handlers.
//
// Their Lua values live in the registry (a table per callback, under a reference), reachable from the
// database: dropped when it closes, so that nothing SQLite calls later can reach Lua. SQLite calls back
// from inside sqlite3_step and friends, so the Lua side always runs under lua_cpcall on the thread whose
// call is in progress (Database::L): a Lua error never unwinds through SQLite.
#pragma once

#include "SqliteHandles.h"

namespace lsqlite3 {

// A SQL function, aggregate or collation: SQLite owns the record and destroys it through destroyCallback.
struct Callback {
    Database* db;
    int ref; // registry reference of its table of Lua values, or LUA_NOREF once dropped
    Callback* prev;
    Callback* next;
};

// Makes a record for the table on top of the stack (which it pops) and links it to the database, which
// must be at stack index 1 and pinned. Raises a Lua error when out of memory or the database was closed.
// Register the record with SQLite before any other Lua call: SQLite owns it from then on.
Callback* newCallback(lua_State* L, Database* db);
void destroyCallback(void* record);

// Replaces a handler's {function, user data} with the values at the two stack indexes (nil function:
// none); answers whether a function is now set.
bool setHook(lua_State* L, Database* db, Hook hook, int functionIndex, int dataIndex);

// Forgets every Lua value the database's callbacks hold (on close).
void dropCallbacks(lua_State* L, Database* db);

// Runs trampoline(data) on the database's current thread under lua_cpcall. When `locks`, the connection
// is locked meanwhile (SQLite forbids using it from that handler). Answers false when no Lua may run now
// (the database is closed or being released) or the call raised.
bool callLua(Database* db, bool locks, lua_CFunction trampoline, void* data);

// Pushes the table of Lua values of a registry reference.
void pushCallbackTable(lua_State* L, int ref);

} // namespace lsqlite3
