// The lsqlite3 module: open, open_memory, complete, version, lversion, temp_directory, backup_init and
// the numeric constants. The module table is its own metatable, whose __newindex refuses new keys; it is
// also the global `sqlite3` and package.loaded.sqlite3.
#include "LuaBoundary.h"
#include "LuaModules.h"
#include "SqliteMethods.h"

#include <climits>
#include <cstring>
#include <new>

namespace lsqlite3 {
namespace {

struct Constant {
    const char* name;
    int value;
};

// Result codes, column types, authorizer action codes and open flags, as the module exports them.
constexpr Constant constants[] = {
    {"OK", SQLITE_OK},
    {"ERROR", SQLITE_ERROR},
    {"INTERNAL", SQLITE_INTERNAL},
    {"PERM", SQLITE_PERM},
    {"ABORT", SQLITE_ABORT},
    {"BUSY", SQLITE_BUSY},
    {"LOCKED", SQLITE_LOCKED},
    {"NOMEM", SQLITE_NOMEM},
    {"READONLY", SQLITE_READONLY},
    {"INTERRUPT", SQLITE_INTERRUPT},
    {"IOERR", SQLITE_IOERR},
    {"CORRUPT", SQLITE_CORRUPT},
    {"NOTFOUND", SQLITE_NOTFOUND},
    {"FULL", SQLITE_FULL},
    {"CANTOPEN", SQLITE_CANTOPEN},
    {"PROTOCOL", SQLITE_PROTOCOL},
    {"EMPTY", SQLITE_EMPTY},
    {"SCHEMA", SQLITE_SCHEMA},
    {"TOOBIG", SQLITE_TOOBIG},
    {"CONSTRAINT", SQLITE_CONSTRAINT},
    {"MISMATCH", SQLITE_MISMATCH},
    {"MISUSE", SQLITE_MISUSE},
    {"NOLFS", SQLITE_NOLFS},
    {"FORMAT", SQLITE_FORMAT},
    {"RANGE", SQLITE_RANGE},
    {"NOTADB", SQLITE_NOTADB},
    {"ROW", SQLITE_ROW},
    {"DONE", SQLITE_DONE},

    {"INTEGER", SQLITE_INTEGER},
    {"FLOAT", SQLITE_FLOAT},
    {"TEXT", SQLITE_TEXT},
    {"BLOB", SQLITE_BLOB},
    {"NULL", SQLITE_NULL},

    {"CREATE_INDEX", SQLITE_CREATE_INDEX},
    {"CREATE_TABLE", SQLITE_CREATE_TABLE},
    {"CREATE_TEMP_INDEX", SQLITE_CREATE_TEMP_INDEX},
    {"CREATE_TEMP_TABLE", SQLITE_CREATE_TEMP_TABLE},
    {"CREATE_TEMP_TRIGGER", SQLITE_CREATE_TEMP_TRIGGER},
    {"CREATE_TEMP_VIEW", SQLITE_CREATE_TEMP_VIEW},
    {"CREATE_TRIGGER", SQLITE_CREATE_TRIGGER},
    {"CREATE_VIEW", SQLITE_CREATE_VIEW},
    {"DELETE", SQLITE_DELETE},
    {"DROP_INDEX", SQLITE_DROP_INDEX},
    {"DROP_TABLE", SQLITE_DROP_TABLE},
    {"DROP_TEMP_INDEX", SQLITE_DROP_TEMP_INDEX},
    {"DROP_TEMP_TABLE", SQLITE_DROP_TEMP_TABLE},
    {"DROP_TEMP_TRIGGER", SQLITE_DROP_TEMP_TRIGGER},
    {"DROP_TEMP_VIEW", SQLITE_DROP_TEMP_VIEW},
    {"DROP_TRIGGER", SQLITE_DROP_TRIGGER},
    {"DROP_VIEW", SQLITE_DROP_VIEW},
    {"INSERT", SQLITE_INSERT},
    {"PRAGMA", SQLITE_PRAGMA},
    {"READ", SQLITE_READ},
    {"SELECT", SQLITE_SELECT},
    {"TRANSACTION", SQLITE_TRANSACTION},
    {"UPDATE", SQLITE_UPDATE},
    {"ATTACH", SQLITE_ATTACH},
    {"DETACH", SQLITE_DETACH},
    {"ALTER_TABLE", SQLITE_ALTER_TABLE},
    {"REINDEX", SQLITE_REINDEX},
    {"ANALYZE", SQLITE_ANALYZE},
    {"CREATE_VTABLE", SQLITE_CREATE_VTABLE},
    {"DROP_VTABLE", SQLITE_DROP_VTABLE},
    {"FUNCTION", SQLITE_FUNCTION},
    {"SAVEPOINT", SQLITE_SAVEPOINT},

    {"OPEN_READONLY", SQLITE_OPEN_READONLY},
    {"OPEN_READWRITE", SQLITE_OPEN_READWRITE},
    {"OPEN_CREATE", SQLITE_OPEN_CREATE},
    {"OPEN_URI", SQLITE_OPEN_URI},
    {"OPEN_MEMORY", SQLITE_OPEN_MEMORY},
    {"OPEN_NOMUTEX", SQLITE_OPEN_NOMUTEX},
    {"OPEN_FULLMUTEX", SQLITE_OPEN_FULLMUTEX},
    {"OPEN_SHAREDCACHE", SQLITE_OPEN_SHAREDCACHE},
    {"OPEN_PRIVATECACHE", SQLITE_OPEN_PRIVATECACHE},
};

// The version of the documented lsqlite3 interface this module follows.
constexpr const char* bindingVersion = "0.9.4";

// Answers the database, or nil, SQLite's code and message.
int openDatabase(lua_State* L, const char* filename, int flags) {
    // The box exists before the connection, so a Lua error can no longer leave the connection unowned.
    auto* box = static_cast<DatabaseBox*>(lua_newuserdata(L, sizeof(DatabaseBox)));
    box->db = nullptr;
    luaL_getmetatable(L, databaseMeta);
    lua_setmetatable(L, -2);
    auto* db = new (std::nothrow) Database;
    if (!db) return luaL_error(L, "not enough memory");
    box->db = db;
    sqlite3* connection = nullptr;
    const int rc = sqlite3_open_v2(filename, &connection, flags, nullptr);
    db->connection = connection;
    db->open = connection != nullptr;
    if (rc == SQLITE_OK) return 1;
    // The box is on this stack only, so no finalizer can close the connection while its message is read.
    lua_pushnil(L);
    lua_pushinteger(L, rc);
    lua_pushstring(L, connection ? sqlite3_errmsg(connection) : sqlite3_errstr(rc));
    requestClose(L, db);
    return 3;
}

int open(lua_State* L) {
    size_t len;
    const char* filename = luaL_checklstring(L, 1, &len);
    luaL_argcheck(L, std::strlen(filename) == len, 1, "file name contains zeros");
    const lua_Integer flags = luaL_optinteger(L, 2, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return openDatabase(L, filename, flags >= INT_MIN && flags <= INT_MAX ? int(flags) : 0);
}

int openMemory(lua_State* L) {
    return openDatabase(L, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY);
}

int complete(lua_State* L) {
    lua_pushboolean(L, sqlite3_complete(luaL_checkstring(L, 1)));
    return 1;
}

int version(lua_State* L) {
    lua_pushstring(L, sqlite3_libversion());
    return 1;
}

int lversion(lua_State* L) {
    lua_pushstring(L, bindingVersion);
    return 1;
}

// A string allocated by SQLite, freed with the Lua-owned holder.
struct SqliteString {
    char* text = nullptr;
    ~SqliteString() { sqlite3_free(text); }
};

// temp_directory(dir) sets SQLite's folder for temporary files (nil: the default) and answers the
// previous one; without an argument it only answers the current one. The answer is copied from a
// string this call owns, so a finalizer that sets the folder meanwhile cannot free it.
int tempDirectory(lua_State* L) {
    const bool query = lua_isnone(L, 1);
    const char* folder = query ? nullptr : luaL_optstring(L, 1, nullptr);
    SqliteString& answer = luaboundary::pushOwned<SqliteString>(L);
    const int holder = lua_gettop(L);
    if (query) {
        if (sqlite3_temp_directory && !(answer.text = sqlite3_mprintf("%s", sqlite3_temp_directory)))
            return luaL_error(L, "not enough memory");
    } else {
        char* next = nullptr;
        if (folder && !(next = sqlite3_mprintf("%s", folder))) return luaL_error(L, "not enough memory");
        answer.text = sqlite3_temp_directory;
        sqlite3_temp_directory = next;
    }
    if (answer.text)
        lua_pushstring(L, answer.text);
    else
        lua_pushnil(L);
    luaboundary::destroyOwned<SqliteString>(L, holder);
    return 1;
}

int refuseNewKey(lua_State* L) {
    return luaL_error(L, "attempt to change readonly table");
}

} // namespace
} // namespace lsqlite3

extern "C" int luaopen_lsqlite3(lua_State* L) {
    using namespace lsqlite3;
    registerClass(L, databaseMeta,
                  {databaseMethods, databaseExecMethods, databaseRowMethods, databaseFunctionMethods,
                   databaseHookMethods});
    registerClass(L, statementMeta, {statementMethods, statementRowMethods});
    registerClass(L, contextMeta, {contextMethods});
    registerClass(L, backupMeta, {backupMethods});

    static const luaL_Reg functions[] = {{"open", open},         {"open_memory", openMemory},
                                         {"complete", complete}, {"version", version},
                                         {"lversion", lversion}, {"temp_directory", tempDirectory},
                                         {nullptr, nullptr}};
    lua_newtable(L);
    luaL_register(L, nullptr, functions);
    luaL_register(L, nullptr, backupModuleFunctions);
    for (const Constant& c : constants) {
        lua_pushinteger(L, c.value);
        lua_setfield(L, -2, c.name);
    }
    lua_pushcfunction(L, refuseNewKey);
    lua_setfield(L, -2, "__newindex");
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "sqlite3");
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, "sqlite3");
    }
    lua_pop(L, 1);
    return 1;
}
