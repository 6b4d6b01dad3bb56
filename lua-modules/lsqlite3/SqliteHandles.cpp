// Counting, pinning and releasing the lsqlite3 objects (see SqliteHandles.h), and the argument checks.
#include "SqliteHandles.h"

#include "LuaBoundary.h"
#include "SqliteCallbacks.h"

namespace lsqlite3 {
namespace {

void unlinkStatement(Statement* stmt) {
    Database* db = stmt->db;
    if (stmt->prev)
        stmt->prev->next = stmt->next;
    else if (db->statements == stmt)
        db->statements = stmt->next;
    if (stmt->next) stmt->next->prev = stmt->prev;
    stmt->prev = stmt->next = nullptr;
}

int roleIn(const Backup* backup, const Database* db) {
    return backup->db[0] == db ? 0 : 1;
}

void unlinkBackup(Backup* backup) {
    for (int role = 0; role < 2; ++role) {
        Database* db = backup->db[role];
        Backup* prev = backup->prev[role];
        Backup* next = backup->next[role];
        if (prev)
            prev->next[roleIn(prev, db)] = next;
        else if (db->backups == backup)
            db->backups = next;
        if (next) next->prev[roleIn(next, db)] = prev;
        backup->prev[role] = backup->next[role] = nullptr;
    }
}

void markPending(Database* db, bool& pending) {
    if (!pending) {
        pending = true;
        ++db->pendingReleases;
    }
}

void clearPending(Database* db, bool& pending) {
    if (pending) {
        pending = false;
        --db->pendingReleases;
    }
}

int releaseHandle(Statement* stmt) {
    if (!stmt->handle) return SQLITE_OK;
    unlinkStatement(stmt);
    clearPending(stmt->db, stmt->pendingRelease);
    sqlite3_stmt* handle = stmt->handle;
    stmt->handle = nullptr;
    stmt->hasRow = false;
    return callSqlite(stmt->db, nullptr, [&] { return sqlite3_finalize(handle); });
}

int releaseHandle(Backup* backup) {
    if (!backup->handle) return SQLITE_OK;
    unlinkBackup(backup);
    sqlite3_backup* handle = backup->handle;
    backup->handle = nullptr;
    return callSqlite(backup->db[0], nullptr, [&] {
        return callSqlite(backup->db[1], nullptr, [&] { return sqlite3_backup_finish(handle); });
    });
}

bool locked(const Database* db) {
    return db->lockDepth > 0;
}

// Releases the statement's handle when it is closed and nothing holds it; inside a handler that locks
// the connection the release waits for the next unpin.
int settle(Statement* stmt) {
    if (stmt->open || !stmt->handle || stmt->pins > 0) return SQLITE_OK;
    if (locked(stmt->db)) {
        markPending(stmt->db, stmt->pendingRelease);
        return SQLITE_OK;
    }
    return releaseHandle(stmt);
}

// A backup left waiting by a lock is found by the sweep of either database.
int settle(Backup* backup) {
    if (backup->open || !backup->handle || backup->pins > 0) return SQLITE_OK;
    if (locked(backup->db[0]) || locked(backup->db[1])) return SQLITE_OK;
    return releaseHandle(backup);
}

// Releases what waited for the connection's handlers to end.
void sweep(Database* db) {
    if (db->pendingReleases == 0 && !db->backups) return;
    if (locked(db)) return;
    for (Statement* stmt = db->statements; stmt && db->pendingReleases > 0;) {
        Statement* next = stmt->next;
        if (stmt->pendingRelease) settle(stmt);
        stmt = next;
    }
    for (Backup* backup = db->backups; backup;) {
        Backup* next = backup->next[roleIn(backup, db)];
        settle(backup);
        backup = next;
    }
}

// Closes the connection once Lua has closed it and no call uses it. Every pin of a statement or a
// backup pins the database too, so by then they have all been released; any left are released first.
int settle(Database* db) {
    if (db->open || !db->connection || db->pins > 0 || locked(db)) return SQLITE_OK;
    while (Statement* stmt = db->statements) {
        stmt->open = false;
        releaseHandle(stmt);
    }
    while (Backup* backup = db->backups) {
        backup->open = false;
        releaseHandle(backup);
    }
    sqlite3* connection = db->connection;
    db->connection = nullptr;
    const int rc = callSqlite(db, nullptr, [&] { return sqlite3_close_v2(connection); });
    // Closing destroyed every registered callback; one made but never registered is left.
    while (db->callbacks) destroyCallback(db->callbacks);
    return rc;
}

} // namespace

void retain(Database* db) {
    ++db->refs;
}

void release(Database* db) {
    if (--db->refs > 0) return;
    db->open = false;
    settle(db);
    delete db;
}

void release(Statement* stmt) {
    if (--stmt->refs > 0) return;
    stmt->open = false;
    releaseHandle(stmt);
    Database* db = stmt->db;
    delete stmt;
    if (db) release(db);
}

void release(Backup* backup) {
    if (--backup->refs > 0) return;
    backup->open = false;
    releaseHandle(backup);
    Database* destination = backup->db[0];
    Database* source = backup->db[1];
    delete backup;
    if (destination) release(destination);
    if (source) release(source);
}

int requestFinalize(Statement* stmt) {
    stmt->open = false;
    stmt->hasRow = false;
    return settle(stmt);
}

int requestFinish(Backup* backup) {
    backup->open = false;
    return settle(backup);
}

int requestClose(lua_State* L, Database* db) {
    if (!db->open) return SQLITE_OK;
    db->open = false;
    dropCallbacks(L, db);
    for (Statement* stmt = db->statements; stmt;) {
        Statement* next = stmt->next;
        requestFinalize(stmt);
        stmt = next;
    }
    for (Backup* backup = db->backups; backup;) {
        Backup* next = backup->next[roleIn(backup, db)];
        requestFinish(backup);
        backup = next;
    }
    return settle(db);
}

void linkStatement(Statement* stmt) {
    Database* db = stmt->db;
    stmt->prev = nullptr;
    stmt->next = db->statements;
    if (db->statements) db->statements->prev = stmt;
    db->statements = stmt;
}

void linkBackup(Backup* backup) {
    for (int role = 0; role < 2; ++role) {
        Database* db = backup->db[role];
        backup->prev[role] = nullptr;
        backup->next[role] = db->backups;
        if (db->backups) db->backups->prev[roleIn(db->backups, db)] = backup;
        db->backups = backup;
    }
}

Pin::Pin(Database* db) noexcept {
    if (!db) return;
    db_[0] = db;
    ++db->pins;
    ++db->refs;
}

Pin::Pin(Statement* stmt) noexcept : Pin(stmt ? stmt->db : nullptr) {
    if (!stmt) return;
    stmt_ = stmt;
    ++stmt->pins;
    ++stmt->refs;
}

Pin::Pin(Backup* backup) noexcept : Pin(backup ? backup->db[0] : nullptr) {
    if (!backup) return;
    db_[1] = backup->db[1];
    ++db_[1]->pins;
    ++db_[1]->refs;
    backup_ = backup;
    ++backup->pins;
    ++backup->refs;
}

Pin::~Pin() {
    if (stmt_) {
        --stmt_->pins;
        settle(stmt_);
        release(stmt_);
    }
    if (backup_) {
        --backup_->pins;
        settle(backup_);
        release(backup_);
    }
    for (Database* db : db_) {
        if (!db) continue;
        --db->pins;
        sweep(db);
        settle(db);
        release(db);
    }
}

int pushPin(lua_State* L, Database* db) {
    luaboundary::pushOwned<Pin>(L, db);
    return lua_gettop(L);
}

int pushPin(lua_State* L, const DatabaseBox* box) {
    luaboundary::pushOwned<Pin>(L, box);
    return lua_gettop(L);
}

int pushPin(lua_State* L, const StatementBox* box) {
    luaboundary::pushOwned<Pin>(L, box);
    return lua_gettop(L);
}

int pushPin(lua_State* L, const BackupBox* box) {
    luaboundary::pushOwned<Pin>(L, box);
    return lua_gettop(L);
}

void unpin(lua_State* L, int index) {
    luaboundary::destroyOwned<Pin>(L, index);
}

// The luaL_ and lua_error raisers never return (they leave by a long jump).
void closedDatabaseError(lua_State* L, int index) {
    luaL_argerror(L, index, "attempt to use closed sqlite database");
    __builtin_unreachable();
}

void closedStatementError(lua_State* L, int index) {
    luaL_argerror(L, index, "attempt to use closed sqlite virtual machine");
    __builtin_unreachable();
}

namespace {

[[noreturn]] void lockedError(lua_State* L) {
    luaL_error(L,
               "sqlite database is locked by its running busy, progress, update, commit or rollback handler");
    __builtin_unreachable();
}

[[noreturn]] void statementInUseError(lua_State* L) {
    luaL_error(L, "sqlite virtual machine in use");
    __builtin_unreachable();
}

[[noreturn]] void noRowError(lua_State* L) {
    luaL_error(L, "misuse of function");
    __builtin_unreachable();
}

} // namespace

Database* toDatabase(lua_State* L, int index) {
    return static_cast<DatabaseBox*>(luaL_checkudata(L, index, databaseMeta))->db;
}

Database* checkOpenDatabase(lua_State* L, int index) {
    Database* db = toDatabase(L, index);
    if (!db || !db->open) closedDatabaseError(L, index);
    return db;
}

void checkUnlocked(lua_State* L, const Database* db) {
    if (locked(db)) lockedError(L);
}

Database* checkUsableDatabase(lua_State* L, int index) {
    Database* db = checkOpenDatabase(L, index);
    checkUnlocked(L, db);
    return db;
}

Database* pinDatabase(lua_State* L, int index, bool usable, int& pin) {
    if (usable)
        checkUsableDatabase(L, index);
    else
        checkOpenDatabase(L, index);
    const auto* box = static_cast<const DatabaseBox*>(lua_touserdata(L, index));
    pin = pushPin(L, box);
    // Making the pin may have run a finalizer that closed or collected the database.
    Database* db = box->db;
    if (!db || !db->open) {
        unpin(L, pin);
        closedDatabaseError(L, index);
    }
    return db;
}

Statement* toStatement(lua_State* L, int index) {
    return static_cast<StatementBox*>(luaL_checkudata(L, index, statementMeta))->stmt;
}

namespace {} // namespace

Statement* checkStatement(lua_State* L, int index, Access access) {
    Statement* stmt = toStatement(L, index);
    if (!stmt || !stmt->open) closedStatementError(L, index);
    if (stmt->running) statementInUseError(L);
    if (access == Access::Row && !stmt->hasRow) noRowError(L);
    if (access == Access::Move) {
        if (stmt->pins > 0) statementInUseError(L);
        if (locked(stmt->db)) lockedError(L);
    }
    return stmt;
}

Statement* pinStatement(lua_State* L, int index, Access access, int& pin) {
    checkStatement(L, index, access);
    const auto* box = static_cast<const StatementBox*>(lua_touserdata(L, index));
    pin = pushPin(L, box);
    // Making the pin may have run a finalizer that finalized, collected, reset or stepped the statement.
    Statement* stmt = box->stmt;
    if (!stmt || !stmt->open || (access == Access::Row && !stmt->hasRow) ||
        (access == Access::Move && stmt->pins > 1)) {
        unpin(L, pin); // may free the statement when its __gc was called meanwhile: check it afresh
        checkStatement(L, index, access);
        statementInUseError(L);
    }
    return stmt;
}

void pushErrorMessage(lua_State* L, Database* db, int code) {
    const int pin = pushPin(L, db);
    lua_pushstring(L, db->connection ? sqlite3_errmsg(db->connection) : sqlite3_errstr(code));
    unpin(L, pin);
    lua_remove(L, pin);
}

void raiseDatabaseError(lua_State* L, Database* db, int code) {
    pushErrorMessage(L, db, code);
    lua_error(L);
    __builtin_unreachable();
}

void registerClass(lua_State* L, const char* name, std::initializer_list<const luaL_Reg*> lists) {
    luaL_newmetatable(L, name);
    for (const luaL_Reg* list : lists) luaL_register(L, nullptr, list);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

} // namespace lsqlite3
