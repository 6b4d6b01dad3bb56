// Online backups: sqlite3.backup_init(destination, name, source, name) and the backup's step,
// remaining, pagecount and finish. A backup keeps both databases alive; closing either finishes it.
#include "SqliteMethods.h"

#include <climits>
#include <new>

namespace lsqlite3 {
namespace {

Backup* toBackup(lua_State* L, int index) {
    return static_cast<BackupBox*>(luaL_checkudata(L, index, backupMeta))->backup;
}

[[noreturn]] void closedBackupError(lua_State* L) {
    luaL_argerror(L, 1, "attempt to use closed sqlite backup");
    __builtin_unreachable();
}

Backup* checkBackup(lua_State* L) {
    Backup* backup = toBackup(L, 1);
    if (!backup || !backup->open) closedBackupError(L);
    return backup;
}

// Answers the backup object, or nothing when SQLite refuses (the destination's errmsg says why).
int backupInit(lua_State* L) {
    const char* destinationName = luaL_checkstring(L, 2);
    const char* sourceName = luaL_checkstring(L, 4);
    checkUsableDatabase(L, 1);
    checkUsableDatabase(L, 3);
    lua_settop(L, 4);
    // The box and its environment exist before the handle, so nothing allocates between making the
    // handle and linking it to both databases.
    auto* box = static_cast<BackupBox*>(lua_newuserdata(L, sizeof(BackupBox)));
    box->backup = nullptr;
    luaL_getmetatable(L, backupMeta);
    lua_setmetatable(L, -2);
    lua_createtable(L, 2, 0);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, 3);
    lua_rawseti(L, -2, 2);
    lua_setfenv(L, -2);
    Database* destination = checkUsableDatabase(L, 1); // again: a finalizer may have closed either
    Database* source = checkUsableDatabase(L, 3);
    auto* backup = new (std::nothrow) Backup;
    if (!backup) return luaL_error(L, "not enough memory");
    backup->db[0] = destination;
    retain(destination);
    backup->db[1] = source;
    retain(source);
    box->backup = backup;
    sqlite3_backup* handle =
        sqlite3_backup_init(destination->connection, destinationName, source->connection, sourceName);
    if (!handle) return 0;
    backup->handle = handle;
    backup->open = true;
    linkBackup(backup);
    return 1;
}

// Checks the backup for a step, and pins it with both databases.
Backup* pinBackup(lua_State* L, int& pin) {
    Backup* backup = checkBackup(L);
    if (backup->running || backup->pins > 0) luaL_error(L, "sqlite backup in use");
    checkUnlocked(L, backup->db[0]);
    checkUnlocked(L, backup->db[1]);
    const auto* box = static_cast<const BackupBox*>(lua_touserdata(L, 1));
    pin = pushPin(L, box);
    backup = box->backup;
    if (!backup || !backup->open) { // finished or collected by a finalizer while the pin was made
        unpin(L, pin);
        closedBackupError(L);
    }
    return backup;
}

// step(n) copies up to n pages (all of them when n is negative) and answers SQLite's code: OK while
// pages remain, DONE at the end, or an error such as BUSY.
int step(lua_State* L) {
    const lua_Integer pages = luaL_checkinteger(L, 2);
    int pin;
    Backup* backup = pinBackup(L, pin);
    const int n = pages > INT_MAX ? INT_MAX : pages < 0 ? -1 : int(pages);
    backup->running = true;
    const int rc = callSqlite(backup->db[0], L, [&] {
        return callSqlite(backup->db[1], L, [&] { return sqlite3_backup_step(backup->handle, n); });
    });
    backup->running = false;
    unpin(L, pin);
    lua_pushinteger(L, rc);
    return 1;
}

int remaining(lua_State* L) {
    lua_pushinteger(L, sqlite3_backup_remaining(checkBackup(L)->handle));
    return 1;
}

int pagecount(lua_State* L) {
    lua_pushinteger(L, sqlite3_backup_pagecount(checkBackup(L)->handle));
    return 1;
}

int finish(lua_State* L) {
    lua_pushinteger(L, requestFinish(checkBackup(L)));
    return 1;
}

int collect(lua_State* L) {
    auto* box = static_cast<BackupBox*>(luaL_checkudata(L, 1, backupMeta));
    if (Backup* backup = box->backup) {
        box->backup = nullptr;
        requestFinish(backup);
        release(backup);
    }
    return 0;
}

} // namespace

const luaL_Reg backupMethods[] = {
    {"step", step},     {"remaining", remaining}, {"pagecount", pagecount},
    {"finish", finish}, {"__gc", collect},        {nullptr, nullptr},
};

const luaL_Reg backupModuleFunctions[] = {
    {"backup_init", backupInit},
    {nullptr, nullptr},
};

} // namespace lsqlite3
