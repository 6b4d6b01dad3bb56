// lsqlite3 under hostile scripts (run under AddressSanitizer): finalizers that close or finalize a
// handle in the middle of a call that uses it, __gc called directly from inside callbacks, and a long
// random run of wrong, truncated and reused-handle calls. Each must end in a value or a Lua error.
#include "FinalizerTrap.h"
#include "LsqliteFixture.h"

namespace {

class LsqliteSafety : public Lsqlite3 {
  protected:
    void SetUp() override {
        Lsqlite3::SetUp();
        testsupport::installFinalizerTrap(lua.get());
        // fresh(): a database with a table, a Lua function and aggregate, a statement on a row, and a
        // backup from it into a second database.
        ASSERT_EQ(lua.run(R"lua(
            function fresh()
                local db = sqlite3.open_memory()
                db:exec("CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES(1, 'one'); INSERT INTO t VALUES(2, 'two')")
                db:create_function('twice', 1, function(ctx, v) ctx:result_text(tostring(v) .. tostring(v)) end)
                db:create_aggregate('joined', 1, function(ctx, v)
                    local list = ctx:get_aggregate_data() or {}
                    list[#list + 1] = tostring(v) .. ctx:aggregate_count()
                    ctx:set_aggregate_data(list)
                end, function(ctx) ctx:result_text(table.concat(ctx:get_aggregate_data() or {}, ',')) end)
                local stmt = db:prepare('SELECT a, b, twice(b) AS bb FROM t WHERE a >= :min')
                stmt:bind_names({min = 0})
                assert(stmt:step() == sqlite3.ROW)
                local other = sqlite3.open_memory()
                return {db = db, stmt = stmt, other = other, backup = sqlite3.backup_init(other, 'main', db, 'main')}
            end
            function discard(h)
                for _, x in ipairs({h.backup, h.stmt, h.db, h.other}) do getmetatable(x).__gc(x) end
            end
        )lua"),
                  "");
    }
};

} // namespace

// For every function that takes a handle: a finalizer that closes, finalizes, finishes or collects that
// handle (or resets the statement) runs at each allocation point of the call in turn.
TEST_F(LsqliteSafety, AFinalizerClosingTheHandleAtAnyAllocationBreaksNothing) {
    EXPECT_LUA_OK(lua, R"lua(
        local function gc(x) getmetatable(x).__gc(x) end
        local actions = {
            db = {function(h) h.db:close() end, function(h) gc(h.db) end},
            stmt = {function(h) h.db:close() end, function(h) h.stmt:finalize() end, function(h) gc(h.stmt) end,
                    function(h) h.stmt:reset() end, function(h) h.stmt:step() end},
            backup = {function(h) h.db:close() end, function(h) h.other:close() end, function(h) h.backup:finish() end,
                      function(h) gc(h.backup) end},
        }
        local function each(iterator, stmt) for _ in iterator, stmt do end end
        local calls = {
            {'db', 'close', function(h) return h.db:close() end},
            {'db', 'isopen', function(h) return h.db:isopen() end},
            {'db', 'tostring', function(h) return tostring(h.db) end},
            {'db', 'exec', function(h) return h.db:exec("INSERT INTO t VALUES(3, 'three'); SELECT twice(b) FROM t") end},
            {'db', 'exec callback', function(h)
                return h.db:exec('SELECT a, b, twice(b) FROM t', function(ud, n, v, names) return 0 end, 'u')
            end},
            {'db', 'prepare', function(h) return h.db:prepare('SELECT * FROM t; SELECT 2') end},
            {'db', 'rows', function(h) each(h.db:rows('SELECT * FROM t')) end},
            {'db', 'nrows', function(h) each(h.db:nrows('SELECT a, twice(b) FROM t')) end},
            {'db', 'urows', function(h) each(h.db:urows('SELECT joined(b) FROM t')) end},
            {'db', 'errcode', function(h) return h.db:errcode(), h.db:error_code() end},
            {'db', 'errmsg', function(h) h.db:exec('selec'); return h.db:errmsg(), h.db:error_message() end},
            {'db', 'counters', function(h) return h.db:last_insert_rowid(), h.db:changes(), h.db:total_changes() end},
            {'db', 'busy_timeout', function(h) return h.db:busy_timeout(10) end},
            {'db', 'busy_handler', function(h) return h.db:busy_handler(function() end, 1) end},
            {'db', 'interrupt', function(h) return h.db:interrupt() end},
            {'db', 'create_function', function(h)
                h.db:create_function('f', 1, function(ctx, v) ctx:result(v) end, 'ud')
                return h.db:exec('SELECT f(b) FROM t')
            end},
            {'db', 'create_aggregate', function(h)
                h.db:create_aggregate('g', 1, function(ctx, v) ctx:set_aggregate_data(v) end,
                                      function(ctx) ctx:result(ctx:get_aggregate_data()) end)
                return h.db:exec('SELECT g(b) FROM t')
            end},
            {'db', 'create_collation', function(h)
                h.db:create_collation('C', function(a, b) return a < b and -1 or a > b and 1 or 0 end)
                each(h.db:rows('SELECT b FROM t ORDER BY b COLLATE C'))
            end},
            {'db', 'trace', function(h) h.db:trace(function(ud, sql) end, 1) return h.db:exec('SELECT 1') end},
            {'db', 'progress_handler', function(h)
                h.db:progress_handler(1, function() end, 1)
                return h.db:exec('SELECT * FROM t')
            end},
            {'db', 'hooks', function(h)
                h.db:update_hook(function(ud, ...) end, 1)
                h.db:commit_hook(function(ud) end, 2)
                h.db:rollback_hook(function(ud) end, 3)
                return h.db:exec("INSERT INTO t VALUES(4, 'four'); BEGIN; DELETE FROM t WHERE a = 4; ROLLBACK")
            end},
            {'db', 'db_filename', function(h) return h.db:db_filename('main') end},
            {'db', 'close_vm', function(h) h.db:close_vm(true) return h.db:close_vm() end},
            {'db', '__gc', function(h) return gc(h.db) end},
            {'stmt', 'step', function(h) return h.stmt:step() end},
            {'stmt', 'reset', function(h) return h.stmt:reset() end},
            {'stmt', 'finalize', function(h) return h.stmt:finalize() end},
            {'stmt', 'isopen', function(h) return h.stmt:isopen(), tostring(h.stmt) end},
            {'stmt', 'bind', function(h)
                h.stmt:reset()
                return h.stmt:bind(1, 5), h.stmt:bind(1, 'x'), h.stmt:bind_blob(1, 'y'), h.stmt:bind_values(7)
            end},
            {'stmt', 'bind_names', function(h)
                h.stmt:reset()
                return h.stmt:bind_names(setmetatable({}, {__index = function(_, k) return #tostring(k) end}))
            end},
            {'stmt', 'bind parameters', function(h)
                return h.stmt:bind_parameter_count(), h.stmt:bind_parameter_name(1)
            end},
            {'stmt', 'columns', function(h) return h.stmt:columns() end},
            {'stmt', 'get_value', function(h) return h.stmt:get_value(1), h.stmt:get_value(2) end},
            {'stmt', 'get_values', function(h) return h.stmt:get_values(), h.stmt:idata() end},
            {'stmt', 'get_uvalues', function(h) return h.stmt:get_uvalues() end},
            {'stmt', 'get_named_values', function(h) return h.stmt:get_named_values() end},
            {'stmt', 'get_name', function(h) return h.stmt:get_name(2), h.stmt:get_type(1) end},
            {'stmt', 'get_names', function(h) return h.stmt:get_names(), h.stmt:get_types() end},
            {'stmt', 'get_unames', function(h) return h.stmt:get_unames(), h.stmt:get_utypes() end},
            {'stmt', 'get_named_types', function(h) return h.stmt:get_named_types() end},
            {'stmt', 'last_insert_rowid', function(h) return h.stmt:last_insert_rowid() end},
            {'stmt', 'rows', function(h) each(h.stmt:rows()) end},
            {'stmt', 'nrows', function(h) each(h.stmt:nrows()) end},
            {'stmt', 'urows', function(h) each(h.stmt:urows()) end},
            {'stmt', '__gc', function(h) return gc(h.stmt) end},
            {'backup', 'backup_init', function(h) return sqlite3.backup_init(h.other, 'main', h.db, 'main') end},
            {'backup', 'step', function(h) return h.backup:step(1), h.backup:step(-1) end},
            {'backup', 'counts', function(h) return h.backup:remaining(), h.backup:pagecount() end},
            {'backup', 'finish', function(h) return h.backup:finish() end},
            {'backup', '__gc', function(h) return gc(h.backup) end},
        }
        local firings = 0
        for _, call in ipairs(calls) do
            for a, action in ipairs(actions[call[1]]) do
                local finished = false
                for skip = 0, 500 do
                    local h = fresh()
                    armFinalizer(function() pcall(action, h) end, skip)
                    collectgarbage('restart')
                    local ok, err = pcall(call[3], h)
                    local fired = disarmFinalizer()
                    assert(ok or type(err) == 'string', call[2] .. ': error object ' .. tostring(err))
                    discard(h)
                    if not fired then finished = true break end
                    firings = firings + 1
                end
                assert(finished, call[2] .. ' with action ' .. a .. ' never finished')
            end
        end
        assert(firings > 1000, 'the trap fired ' .. firings .. ' times only')
    )lua");
}

// A script may reach __gc through getmetatable (or as a method) and call it while SQLite is inside the
// very statement or database: the object closes for Lua at once and is released when SQLite is done.
TEST_F(LsqliteSafety, CallingGcDirectlyInsideCallbacksDefersTheRelease) {
    testsupport::TempFolder folder;
    lua.setString("path", folder.path() + "busy.db");
    EXPECT_LUA_OK(lua, R"lua(
        local function gc(x) getmetatable(x).__gc(x) end
        local cases = {
            {'function: db', function(h)
                h.db:create_function('g', 0, function(ctx) gc(h.db) ctx:result(1) end)
                local s = h.db:prepare('SELECT g() FROM t')
                return s:step(), h.db
            end},
            {'function: own statement', function(h)
                local s
                h.db:create_function('g', 0, function(ctx) s:__gc() ctx:result(1) end)
                s = h.db:prepare('SELECT g(), b FROM t')
                return s:step(), s
            end},
            {'function: iterator statement', function(h)
                local it, s
                h.db:create_function('g', 0, function(ctx) gc(s) ctx:result(1) end)
                it, s = h.db:nrows('SELECT g() AS x FROM t')
                return it(s), s
            end},
            {'exec callback: db', function(h)
                return h.db:exec('SELECT * FROM t', function() gc(h.db) return 0 end), h.db
            end},
            {'aggregate step: db', function(h)
                h.db:create_aggregate('agg', 1, function() gc(h.db) end, function(ctx) ctx:result(2) end)
                return h.db:exec('SELECT agg(a) FROM t'), h.db
            end},
            {'aggregate final: statement', function(h)
                local s
                h.db:create_aggregate('agg', 1, function() end, function(ctx) gc(s) ctx:result(2) end)
                s = h.db:prepare('SELECT agg(a) FROM t')
                return s:step(), s
            end},
            {'collation: db', function(h)
                h.db:create_collation('C', function(a, b) gc(h.db) return 0 end)
                return h.db:exec('SELECT b FROM t ORDER BY b COLLATE C'), h.db
            end},
            {'update hook: db', function(h)
                h.db:update_hook(function() gc(h.db) end)
                return h.db:exec("INSERT INTO t VALUES(5, 'five'); INSERT INTO t VALUES(6, 'six')"), h.db
            end},
            {'commit hook: statement', function(h)
                h.db:commit_hook(function() gc(h.stmt) end)
                return h.db:exec("INSERT INTO t VALUES(5, 'five')"), h.stmt
            end},
            {'rollback hook: db', function(h)
                h.db:rollback_hook(function() gc(h.db) end)
                return h.db:exec('BEGIN; ROLLBACK'), h.db
            end},
            {'progress handler: statement', function(h)
                local s
                h.db:progress_handler(1, function() gc(s) end)
                s = h.db:prepare('SELECT * FROM t')
                return s:step(), s
            end},
            {'trace: db', function(h)
                h.db:trace(function() gc(h.db) end)
                return h.db:exec('SELECT 1; SELECT 2'), h.db
            end},
            {'busy handler: db', function(h)
                local holder, waiter = sqlite3.open(path), sqlite3.open(path)
                holder:exec('CREATE TABLE IF NOT EXISTS x(a); BEGIN EXCLUSIVE; INSERT INTO x VALUES(1)')
                waiter:busy_handler(function() gc(waiter) return true end)
                local rc = waiter:exec('SELECT * FROM x')
                holder:close()
                return rc, waiter
            end},
            {'backup step busy handler: backup', function(h)
                local holder, source = sqlite3.open(path), sqlite3.open(path)
                holder:exec('CREATE TABLE IF NOT EXISTS x(a); BEGIN EXCLUSIVE; INSERT INTO x VALUES(1)')
                local bu = sqlite3.backup_init(sqlite3.open_memory(), 'main', source, 'main')
                local tries = 0
                source:busy_handler(function() tries = tries + 1 gc(bu) return tries < 3 end)
                local rc = bu:step(-1)
                holder:close()
                return rc, bu
            end},
        }
        for _, case in ipairs(cases) do
            local h = fresh()
            local ok, rc, object = pcall(case[2], h)
            assert(ok, case[1] .. ': ' .. tostring(rc))
            assert(type(rc) == 'number' or rc == nil or type(rc) == 'table', case[1] .. ': ' .. tostring(rc))
            local closed = object.isopen and not object:isopen() or not object.isopen and not pcall(object.remaining, object)
            assert(closed, case[1] .. ': still open')
            discard(h)
            collectgarbage()
        end
    )lua");
}

// Thousands of calls of every method on any object (of the right kind or not, open or closed) with
// arguments of any type, including callbacks that make such calls from inside SQLite.
TEST_F(LsqliteSafety, RandomMisuseEndsInValuesOrLuaErrors) {
    EXPECT_LUA_OK(lua, R"lua(
        math.randomseed(20240611)
        local methods = {}
        local function addMethods(t) for k, v in pairs(t) do if type(v) == 'function' then methods[#methods + 1] = {k, v} end end end
        local h = fresh()
        addMethods(getmetatable(h.db))
        addMethods(getmetatable(h.stmt))
        addMethods(getmetatable(h.backup))
        local kept
        h.db:create_function('keep', 0, function(ctx) kept = ctx ctx:result(1) end)
        h.db:exec('SELECT keep()')
        addMethods(getmetatable(kept))
        for _, name in ipairs({'open_memory', 'complete', 'version', 'lversion', 'backup_init'}) do
            methods[#methods + 1] = {name, sqlite3[name]}
        end

        local objects, depth, calls, failures = {}, 0, 0, 0
        local values = {nil, true, false, 0, -1, 1.5, 2^53, 1/0, 0/0, '', 'x', 'main', '\0', {}, {min = 1, [1] = 2},
                        "SELECT * FROM t", "SELECT twice(b), joined(a) FROM t", "INSERT INTO t VALUES(1, 'x')",
                        'DELETE FROM t', 'BEGIN', 'COMMIT', 'selec', 'SELECT :min, ?, @x', print}
        local function pick()
            if math.random(3) == 1 and #objects > 0 then return objects[math.random(#objects)] end
            return values[math.random(#values + 1)]
        end
        local function chaos()
            if depth > 3 then return 0 end
            depth = depth + 1
            for _ = 1, math.random(0, 2) do
                local m = methods[math.random(#methods)]
                local result = {pcall(m[2], pick(), pick(), pick(), pick())}
                calls, failures = calls + 1, failures + (result[1] and 0 or 1)
                assert(result[1] or type(result[2]) == 'string', m[1] .. ': ' .. tostring(result[2]))
                for i = 2, #result do if type(result[i]) == 'userdata' then objects[#objects + 1] = result[i] end end
            end
            depth = depth - 1
            if math.random(4) == 1 then error('chaos') end
            return math.random(0, 1)
        end
        values[#values + 1] = chaos
        values[#values + 1] = function(ctx) chaos() if math.random(2) == 1 then pcall(ctx.result, ctx, 1) end end

        for round = 1, 100 do
            h = fresh()
            objects = {h.db, h.stmt, h.other, h.backup, kept, select(2, h.db:rows('SELECT * FROM t'))}
            for _ = 1, 150 do
                if math.random(30) == 1 then
                    local x = objects[math.random(#objects)]
                    pcall(getmetatable(x).__gc, x)
                end
                pcall(chaos)
                depth = 0
            end
            if #objects > 60 then objects = {} end
            collectgarbage()
        end
        -- thousands of calls, and not all of them refused at the door
        assert(calls > 10000 and calls - failures > 1000, calls .. ' calls, ' .. failures .. ' errors')
    )lua");
}
