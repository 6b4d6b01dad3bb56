// The objects of the lsqlite3 binding and the rules that keep them sound.
//
// A database, a statement and a backup each have a core on the C++ heap, counted by everyone who holds
// it: its Lua userdata (a box holding the pointer), the statements and backups made on a database, and
// the pins of calls in progress. A core is deleted when the last holder lets go.
//
// Closing (close, finalize, finish, or the collector) is a request: Lua sees the object closed at once,
// and the SQLite handle is released as soon as no call in progress still uses it. A call pins what it
// uses for its length (a pin is Lua-owned, so a Lua error leaving the call leaves the unpin to the
// collector); a script's finalizer, a callback or a direct call of a metatable's __gc that closes the
// object meanwhile only records the request. Releasing never calls into Lua.
//
// SQLite forbids using a connection from its busy, progress, update, commit and rollback handlers; while
// one of those runs the connection is locked: work on it raises an error and releases wait until the
// next unpin outside the handler.
#pragma once

#include <sqlite3.h>

#include <initializer_list>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace lsqlite3 {

inline constexpr const char* databaseMeta = ":sqlite3";
inline constexpr const char* statementMeta = ":sqlite3:vm";
inline constexpr const char* contextMeta = ":sqlite3:ctx";
inline constexpr const char* backupMeta = ":sqlite3:bu";

struct Statement;
struct Backup;
struct Callback;

enum Hook { BusyHook, ProgressHook, TraceHook, UpdateHook, CommitHook, RollbackHook, HookCount };

struct Database {
    sqlite3* connection = nullptr; // null once released
    bool open = false;             // as Lua sees it
    int refs = 1;
    int pins = 0;
    int lockDepth = 0;               // handlers running during which SQLite forbids using the connection
    int pendingReleases = 0;         // statements closed while locked, released at the next unpin
    lua_State* L = nullptr;          // the thread whose call SQLite may call back into now; null: no Lua
    Statement* statements = nullptr; // statements holding a handle
    Backup* backups = nullptr;       // unfinished backups from or to this database
    Callback* callbacks = nullptr;   // SQL functions and collations written in Lua
    int hooks[HookCount] = {LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF};
    // each the registry reference of a handler's {function, user data}, or LUA_NOREF
};

struct Statement {
    sqlite3_stmt* handle = nullptr; // null once released
    Database* db = nullptr;         // counted
    bool open = false;
    bool temporary = false; // made by a database row iterator
    bool hasRow = false;    // the last step gave a row, so column values may be read
    bool running = false;   // inside its own sqlite3_step or sqlite3_reset
    bool pendingRelease = false;
    int refs = 1;
    int pins = 0;
    Statement* prev = nullptr;
    Statement* next = nullptr;
};

struct Backup {
    sqlite3_backup* handle = nullptr;
    Database* db[2] = {nullptr, nullptr}; // destination and source, counted
    bool open = false;
    bool running = false;
    int refs = 1;
    int pins = 0;
    Backup* prev[2] = {nullptr, nullptr}; // links in each database's list
    Backup* next[2] = {nullptr, nullptr};
};

// What the Lua userdata hold.
struct DatabaseBox {
    Database* db;
};
struct StatementBox {
    Statement* stmt;
};
struct BackupBox {
    Backup* backup;
};

// Counting. Dropping the last reference releases what is still held and deletes the core.
void retain(Database* db);
void release(Database* db);
void release(Statement* stmt);
void release(Backup* backup);

// Close requests; each answers SQLite's code when the handle was released now, else SQLITE_OK.
int requestClose(lua_State* L, Database* db); // also finalizes its statements and finishes its backups
int requestFinalize(Statement* stmt);
int requestFinish(Backup* backup);

// Statements and backups join their database's lists once they hold a handle.
void linkStatement(Statement* stmt);
void linkBackup(Backup* backup);

// A call in progress. Pinning a statement or a backup pins its databases too; a null pointer pins nothing.
// The box forms read the core when the pin is made: pushOwned allocates first, and a finalizer run by that
// allocation may have collected the box's object.
class Pin {
  public:
    explicit Pin(Database* db) noexcept;
    explicit Pin(Statement* stmt) noexcept;
    explicit Pin(Backup* backup) noexcept;
    explicit Pin(const DatabaseBox* box) noexcept : Pin(box->db) {}
    explicit Pin(const StatementBox* box) noexcept : Pin(box->stmt) {}
    explicit Pin(const BackupBox* box) noexcept : Pin(box->backup) {}
    ~Pin();
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

  private:
    Database* db_[2] = {nullptr, nullptr};
    Statement* stmt_ = nullptr;
    Backup* backup_ = nullptr;
};

// Pushes a pin on the stack and answers its stack index; unpin() ends it now (the collector would later).
// A core pointer must stay valid across the allocation (the caller holds a pin or a counted reference);
// otherwise pin through its box.
int pushPin(lua_State* L, Database* db);
int pushPin(lua_State* L, const DatabaseBox* box);
int pushPin(lua_State* L, const StatementBox* box);
int pushPin(lua_State* L, const BackupBox* box);
void unpin(lua_State* L, int index);

// Runs body(), a call into SQLite during which callbacks run Lua on thread L (nullptr: they stay out of
// Lua), and answers what it answers. Nothing in body may raise a Lua error.
template <class Body> auto callSqlite(Database* db, lua_State* L, Body&& body) {
    lua_State* const saved = db->L;
    db->L = L;
    auto result = body();
    db->L = saved;
    return result;
}

// Argument checks. "Usable" adds that the connection is not locked by a running handler.
Database* toDatabase(lua_State* L, int index); // the core, or null once closed by the collector
Database* checkOpenDatabase(lua_State* L, int index);
Database* checkUsableDatabase(lua_State* L, int index);
// Raises when a handler that forbids using the connection is running.
void checkUnlocked(lua_State* L, const Database* db);
// Pins an open database for the call; raises when it is closed, or locked and `usable` is asked for.
Database* pinDatabase(lua_State* L, int index, bool usable, int& pin);

enum class Access {
    Read, // not inside its own step
    Row,  // Read, and a current row
    Move  // step, reset: usable database and no call in progress on the statement
};
Statement* toStatement(lua_State* L, int index);
Statement* checkStatement(lua_State* L, int index, Access access);
Statement* pinStatement(lua_State* L, int index, Access access, int& pin);

// Raises "attempt to use closed sqlite database" (or virtual machine) as an error on argument `index`.
[[noreturn]] void closedDatabaseError(lua_State* L, int index);
[[noreturn]] void closedStatementError(lua_State* L, int index);

// Raises the connection's error message (read under a pin), or SQLite's text for `code` once closed. The
// caller holds the database (a pin, or a pinned statement of it).
[[noreturn]] void raiseDatabaseError(lua_State* L, Database* db, int code);
// Pushes the connection's error message the same way.
void pushErrorMessage(lua_State* L, Database* db, int code);

// Creates (or completes) a metatable that is its own __index, from any number of method lists.
void registerClass(lua_State* L, const char* name, std::initializer_list<const luaL_Reg*> lists);

} // namespace lsqlite3
