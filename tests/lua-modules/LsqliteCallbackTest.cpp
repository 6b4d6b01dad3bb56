// lsqlite3: SQL functions, aggregates and collations written in Lua, and the database's handlers.
#include "LsqliteFixture.h"

TEST_F(Lsqlite3, ScalarFunctionsSetTheirResultThroughTheContext) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        db:exec('CREATE TABLE test(col1, col2, col3); INSERT INTO test VALUES(1, 2, 4); INSERT INTO test VALUES(2, 4, 9)')
        assert(db:create_function('sum_cols', 3, function(ctx, a, b, c)
            assert(ctx:user_data() == 'extra' and tostring(ctx):match('^sqlite function context %(0x%x+%)$'))
            ctx:result_number(a + b + c)
        end, 'extra') == true)
        local sums = {}
        for s in db:urows('SELECT sum_cols(col1, col2, col3) FROM test') do sums[#sums + 1] = s end
        assert(sums[1] == 7 and sums[2] == 15)
        db:create_function('kind', 1, function(ctx, v)
            if v == nil then ctx:result_null() elseif type(v) == 'number' then ctx:result_int(v * 2)
            else ctx:result_text(v .. '!') end
        end)
        db:create_function('as_is', 1, function(ctx, v) ctx:result(v) end)
        db:create_function('blob', 0, function(ctx) ctx:result_blob('\1\0\2') end)
        db:create_function('count_args', -1, function(ctx, ...) ctx:result_double(select('#', ...)) end)
        db:create_function('no_result', 0, function() end)
        for a, b, c, d, e, f, g, h in db:urows([[SELECT kind(21), kind('hi'), kind(NULL), as_is(2.5),
                as_is('s'), blob(), count_args(1, 2, 3), typeof(no_result())]]) do
            assert(a == 42 and b == 'hi!' and c == nil and d == 2.5 and e == 's' and f == '\1\0\2' and g == 3)
            assert(h == 'null')
        end
        -- an error in the Lua function, raised or set, is the SQL function's error
        db:create_function('fail', 0, function() error('bad input', 0) end)
        assert(db:exec('SELECT fail()') == sqlite3.ERROR and db:errmsg() == 'bad input', db:errmsg())
        db:create_function('refuse', 0, function(ctx) ctx:result_error('refused') end)
        assert(db:exec('SELECT refuse()') == sqlite3.ERROR and db:errmsg() == 'refused')
        db:create_function('table_result', 0, function(ctx) ctx:result({}) end)
        assert(db:exec('SELECT table_result()') == sqlite3.ERROR and db:errmsg():find('invalid result type table'))
        db:create_function('not_aggregate', 0, function(ctx) ctx:aggregate_count() end)
        assert(db:exec('SELECT not_aggregate()') == sqlite3.ERROR and db:errmsg():find('aggregate'))
        -- a context kept beyond its call cannot be used
        local kept
        db:create_function('keep', 0, function(ctx) kept = ctx end)
        db:exec('SELECT keep()')
        assert(not pcall(kept.result_null, kept))
        -- replacing a function releases the old one; SQLite's limits answer false
        db:create_function('sum_cols', 3, function(ctx) ctx:result(0) end)
        for s in db:urows('SELECT sum_cols(1, 2, 3)') do assert(s == 0) end
        assert(db:create_function('too_many', 1000, print) == false)
        db:close()
    )lua");
}

// The manual's aggregate example, then the per-group context data.
TEST_F(Lsqlite3, AggregatesStepPerRowAndFinishOnce) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        db:exec[[
          CREATE TABLE numbers(num1, num2);
          INSERT INTO numbers VALUES(1, 11);
          INSERT INTO numbers VALUES(2, 22);
          INSERT INTO numbers VALUES(3, 33);
        ]]
        local num_sum = 0
        local function oneRow(context, num) num_sum = num_sum + num end
        local function afterLast(context) context:result_number(num_sum) num_sum = 0 end
        assert(db:create_aggregate('do_the_sums', 1, oneRow, afterLast) == true)
        for sum in db:urows('SELECT do_the_sums(num1) FROM numbers') do assert(sum == 6) end
        for sum in db:urows('SELECT do_the_sums(num2) FROM numbers') do assert(sum == 66) end

        -- each group keeps its own data; aggregate_count counts the steps
        db:create_aggregate('joined', 1, function(ctx, v)
            local list = ctx:get_aggregate_data() or {}
            list[#list + 1] = v
            ctx:set_aggregate_data(list)
        end, function(ctx)
            ctx:result_text(ctx:user_data() .. ctx:aggregate_count() .. ':' .. table.concat(ctx:get_aggregate_data() or {}, ','))
        end, 'n=')
        local groups = {}
        for parity, joined in db:urows('SELECT num1 % 2, joined(num2) FROM numbers GROUP BY num1 % 2 ORDER BY 1') do
            groups[#groups + 1] = parity .. '/' .. joined
        end
        assert(table.concat(groups, ' ') == '0/n=1:22 1/n=2:11,33', table.concat(groups, ' '))
        -- no rows: final alone, with nothing kept from earlier groups
        for v in db:urows('SELECT joined(num1) FROM numbers WHERE num1 > 10') do assert(v == 'n=0:', v) end
        -- an error in step or final is the statement's error
        db:create_aggregate('bad_step', 1, function() error('step failed', 0) end, function(ctx) ctx:result(1) end)
        assert(db:exec('SELECT bad_step(num1) FROM numbers') == sqlite3.ERROR and db:errmsg() == 'step failed')
        db:create_aggregate('bad_final', 1, function() end, function() error('final failed', 0) end)
        assert(db:exec('SELECT bad_final(num1) FROM numbers') == sqlite3.ERROR and db:errmsg() == 'final failed')
    )lua");
    EXPECT_LUA_ERROR(lua, "sqlite3.open_memory():create_aggregate('x', 1, print)", "function expected");
}

TEST_F(Lsqlite3, CollationsOrderAndCompareText) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        local function collate(s1, s2)
            s1, s2 = s1:lower(), s2:lower()
            if s1 == s2 then return 0 elseif s1 < s2 then return -1 else return 1 end
        end
        db:create_collation('CINSENS', collate)
        db:exec[[
          CREATE TABLE test(id INTEGER PRIMARY KEY, content COLLATE CINSENS);
          INSERT INTO test VALUES(NULL, 'hello world');
          INSERT INTO test VALUES(NULL, 'Buenos dias');
          INSERT INTO test VALUES(NULL, 'HELLO WORLD');
        ]]
        local order = {}
        for id in db:urows('SELECT id FROM test ORDER BY content, id') do order[#order + 1] = id end
        assert(table.concat(order, ',') == '2,1,3', table.concat(order, ','))
        local same = 0
        for n in db:urows("SELECT count(*) FROM test WHERE content = 'Hello World'") do same = n end
        assert(same == 2)
        -- removed with nil: the table can no longer be sorted by it
        db:create_collation('CINSENS', nil)
        assert(db:exec('SELECT id FROM test ORDER BY content') == sqlite3.ERROR)
        assert(db:errmsg():find('no such collation sequence: CINSENS'), db:errmsg())
    )lua");
}

TEST_F(Lsqlite3, UpdateCommitAndRollbackHooksSeeTheChanges) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        local events = {}
        local function note(...) events[#events + 1] = table.concat({...}, ' ') end
        db:update_hook(function(ud, op, dbname, tname, rowid) note(ud, op, dbname, tname, rowid) end, 'u')
        db:commit_hook(function(ud) note(ud) return veto end, 'c')
        db:rollback_hook(function(ud) note(ud) end, 'r')
        db:exec("CREATE TABLE t(x); INSERT INTO t VALUES('a'); UPDATE t SET x = 'b'; DELETE FROM t WHERE x = 'b'")
        assert(table.concat(events, '|') == 'c|u 18 main t 1|c|u 23 main t 1|c|u 9 main t 1|c', table.concat(events, '|'))
        assert(sqlite3.INSERT == 18 and sqlite3.UPDATE == 23 and sqlite3.DELETE == 9)
        events = {}
        veto = true -- a true answer turns the commit into a rollback
        assert(db:exec("BEGIN; INSERT INTO t VALUES('c'); COMMIT") == sqlite3.CONSTRAINT)
        assert(table.concat(events, '|') == 'u 18 main t 1|c|r', table.concat(events, '|'))
        veto = nil
        for n in db:urows('SELECT count(*) FROM t') do assert(n == 0) end
        events = {}
        db:exec('BEGIN; ROLLBACK')
        assert(table.concat(events, '|') == 'r')
        db:update_hook(nil); db:commit_hook(nil); db:rollback_hook(nil)
        events = {}
        db:exec("INSERT INTO t VALUES('d')")
        assert(#events == 0)
    )lua");
}

TEST_F(Lsqlite3, TraceAndProgressHandlers) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        local traced = {}
        db:trace(function(ud, sql) traced[#traced + 1] = ud .. sql error('ignored') end, '> ')
        db:exec('CREATE TABLE x(a)')
        local s = db:prepare('INSERT INTO x VALUES(?)')
        s:bind_values(42)
        assert(s:step() == sqlite3.DONE)
        assert(traced[1] == '> CREATE TABLE x(a)' and traced[2] == '> INSERT INTO x VALUES(42.0)', traced[2])
        db:trace(nil)
        db:exec('SELECT 1')
        assert(#traced == 2)

        local slow = 'WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 10000) SELECT sum(n) FROM c'
        local answers = {{0, sqlite3.INTERRUPT}, {true, sqlite3.INTERRUPT}, {false, sqlite3.OK}, {nil, sqlite3.OK}}
        for _, a in ipairs(answers) do
            local calls = 0
            db:progress_handler(100, function(ud) assert(ud == 'p') calls = calls + 1 return a[1] end, 'p')
            assert(db:exec(slow) == a[2] and calls > 0, tostring(a[1]))
        end
        db:progress_handler(100, function() error('stop') end)
        assert(db:exec(slow) == sqlite3.INTERRUPT and db:errmsg() == 'interrupted')
        db:progress_handler(100, nil)
        assert(db:exec(slow) == sqlite3.OK)
    )lua");
}

// Two connections to one file: the second waits on the first one's lock through its busy handler.
TEST_F(Lsqlite3, BusyHandlerDecidesWhetherToWaitForALock) {
    testsupport::TempFolder folder;
    lua.setString("path", folder.path() + "locked.db");
    EXPECT_LUA_OK(lua, R"lua(
        local holder, waiter = sqlite3.open(path), sqlite3.open(path)
        holder:exec('CREATE TABLE t(x); BEGIN EXCLUSIVE; INSERT INTO t VALUES(1)')
        local tries = {}
        waiter:busy_handler(function(ud, n) tries[#tries + 1] = ud .. n return n < 3 end, '#')
        assert(waiter:exec('SELECT * FROM t') == sqlite3.BUSY)
        assert(table.concat(tries, ' ') == '#0 #1 #2 #3', table.concat(tries, ' '))
        waiter:busy_handler(function() error('no') end)
        assert(waiter:exec('SELECT * FROM t') == sqlite3.BUSY)
        -- busy_timeout replaces the Lua handler
        tries = {}
        waiter:busy_handler(function(_, n) tries[#tries + 1] = n return false end)
        waiter:busy_timeout(1)
        assert(waiter:exec('SELECT * FROM t') == sqlite3.BUSY and #tries == 0)
        holder:exec('COMMIT')
        waiter:busy_handler(nil)
        assert(waiter:exec('SELECT * FROM t') == sqlite3.OK)
    )lua");
}

// SQLite forbids using the connection from these handlers: work on it raises, reading its state does not.
TEST_F(Lsqlite3, HandlersThatMayNotUseTheConnectionFindItLocked) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        db:exec('CREATE TABLE t(x)')
        local other = db:prepare('SELECT 1')
        local seen = {}
        db:update_hook(function()
            local ok, err = pcall(db.exec, db, 'SELECT 1')
            seen[#seen + 1] = err
            ok, err = pcall(function() return db:prepare('SELECT 1') end)
            seen[#seen + 1] = err
            ok, err = pcall(function() return other:step() end)
            seen[#seen + 1] = err
            seen[#seen + 1] = db:errcode() .. ' ' .. db:changes()
            assert(other:finalize() == sqlite3.OK) -- released after the statement's step
        end)
        assert(db:exec('INSERT INTO t VALUES(1)') == sqlite3.OK)
        for i = 1, 3 do assert(seen[i]:find('sqlite database is locked by its running'), seen[i]) end
        assert(seen[4] == '0 0' and not other:isopen())
    )lua");
}
