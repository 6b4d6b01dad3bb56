// The method lists of the lsqlite3 objects, one per source file, put together by luaopen_lsqlite3, and
// the statement operations that more than one of those files uses.
#pragma once

#include "SqliteHandles.h"

namespace lsqlite3 {

// Database methods: SqliteDatabase.cpp (state, prepare, close), SqliteExec.cpp (exec), SqliteRows.cpp
// (row iterators), SqliteFunction.cpp (SQL functions and aggregates), SqliteHooks.cpp (handlers,
// collations).
extern const luaL_Reg databaseMethods[];
extern const luaL_Reg databaseExecMethods[];
extern const luaL_Reg databaseRowMethods[];
extern const luaL_Reg databaseFunctionMethods[];
extern const luaL_Reg databaseHookMethods[];
// Statement methods: SqliteStatement.cpp and SqliteRows.cpp.
extern const luaL_Reg statementMethods[];
extern const luaL_Reg statementRowMethods[];
// Function context methods (SqliteFunction.cpp) and backups (SqliteBackup.cpp).
extern const luaL_Reg contextMethods[];
extern const luaL_Reg backupMethods[];
// Module functions of SqliteBackup.cpp.
extern const luaL_Reg backupModuleFunctions[];

// Prepares the first statement of sql[0, len) on the pinned, open database at `dbIndex` and pushes
// it (a closed statement when the text holds no statement). On success answers SQLITE_OK and sets
// `tail` to the rest of the text; on failure pushes nothing more than the box it made and answers the code.
int prepareStatement(lua_State* L, int dbIndex, Database* db, const char* sql, size_t len, bool temporary,
                     const char*& tail);

// Step and reset of a pinned statement, with callbacks running on L; they keep hasRow up to date.
int stepStatement(lua_State* L, Statement* stmt);
int resetStatement(lua_State* L, Statement* stmt);

} // namespace lsqlite3
