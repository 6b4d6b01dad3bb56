// lsqlite3: the module, databases and statements as scripts use them; files are cross-checked with the
// sqlite3 command-line tool.
#include "LsqliteFixture.h"

#include <sqlite3.h>

TEST_F(Lsqlite3, TheModuleIsAReadOnlyGlobalWithSqlitesCodes) {
    const struct {
        const char* name;
        int value;
    } codes[] = {{"OK", SQLITE_OK},
                 {"ERROR", SQLITE_ERROR},
                 {"ABORT", SQLITE_ABORT},
                 {"BUSY", SQLITE_BUSY},
                 {"CONSTRAINT", SQLITE_CONSTRAINT},
                 {"MISUSE", SQLITE_MISUSE},
                 {"RANGE", SQLITE_RANGE},
                 {"NOTADB", SQLITE_NOTADB},
                 {"ROW", SQLITE_ROW},
                 {"DONE", SQLITE_DONE},
                 {"INTEGER", SQLITE_INTEGER},
                 {"NULL", SQLITE_NULL},
                 {"INSERT", SQLITE_INSERT},
                 {"SAVEPOINT", SQLITE_SAVEPOINT},
                 {"OPEN_CREATE", SQLITE_OPEN_CREATE},
                 {"OPEN_PRIVATECACHE", SQLITE_OPEN_PRIVATECACHE}};
    for (const auto& c : codes)
        EXPECT_LUA_OK(lua, std::string("assert(sqlite3.") + c.name + " == " + std::to_string(c.value) + ")");
    lua.setString("libversion", sqlite3_libversion());
    EXPECT_LUA_OK(lua, R"lua(
        assert(package.loaded.sqlite3 == sqlite3 and package.loaded.lsqlite3 == sqlite3)
        assert(getmetatable(sqlite3) == sqlite3 and type(sqlite3.__newindex) == 'function')
        local ok, err = pcall(function() sqlite3.made_up = 1 end)
        assert(not ok and err:find('attempt to change readonly table'), err)
        sqlite3.OK = 5 -- existing keys may be overwritten
        assert(sqlite3.OK == 5)
        sqlite3.OK = 0
        local constants = 0
        for _, v in pairs(sqlite3) do if type(v) == 'number' then constants = constants + 1 end end
        assert(constants == 74, constants)
        assert(sqlite3.AUTH == nil and sqlite3.load_extension == nil and sqlite3.open_ptr == nil)
        assert(sqlite3.version() == libversion and sqlite3.lversion() == '0.9.4')
        assert(sqlite3.complete('select 1') == false and sqlite3.complete('select 1;') == true)
    )lua");
}

TEST_F(Lsqlite3, TempDirectoryAnswersThePreviousFolder) {
    EXPECT_LUA_OK(lua, R"lua(
        local before = sqlite3.temp_directory()
        assert(sqlite3.temp_directory('/tmp') == before)
        assert(sqlite3.temp_directory() == '/tmp')
        assert(sqlite3.temp_directory(nil) == '/tmp')
        assert(sqlite3.temp_directory() == nil)
    )lua");
}

TEST_F(Lsqlite3, OpeningAnswersTheDatabaseOrNilCodeAndMessage) {
    EXPECT_LUA_OK(lua, R"lua(
        local db, code, msg = sqlite3.open('/nonexistent-folder/x.db')
        assert(db == nil and code == sqlite3.CANTOPEN and msg == 'unable to open database file', msg)
        assert(sqlite3.open('/nonexistent-folder/x.db', sqlite3.OPEN_READONLY) == nil)
        db = sqlite3.open_memory()
        assert(tostring(db):match('^sqlite database %(0x%x+%)$'), tostring(db))
        assert(db:isopen() and db:db_filename('main') == '' and db:db_filename('nothere') == nil)
        assert(db:close() == sqlite3.OK and not db:isopen())
        assert(tostring(db) == 'sqlite database (closed)')
        local ok, err = pcall(db.close, db)
        assert(not ok and err:find('attempt to use closed sqlite database'), err)
        ok, err = pcall(function() return db.exec(db, 'select 1') end)
        assert(not ok and err:find('bad argument #1 to \'exec\' %(attempt to use closed sqlite database%)'), err)
        ok, err = pcall(function() return db:errmsg() end)
        assert(not ok and err:find("calling 'errmsg' on bad self %(attempt to use closed sqlite database%)"), err)
        ok, err = pcall(db.exec, io.stdout, 'select 1')
        assert(not ok and err:find(':sqlite3 expected'), err)
    )lua");
}

TEST_F(Lsqlite3, PrepareAnswersTheTailOrTheNumericCode) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        local stmt, tail = db:prepare('select 1; select 2')
        assert(stmt:isopen() and tail == ' select 2', tail)
        assert(tostring(stmt):match('^sqlite virtual machine %(0x%x+%)$'), tostring(stmt))
        stmt, tail = db:prepare('select 1')
        assert(tail == '')
        local bad, code = db:prepare('selec 1')
        assert(bad == nil and code == sqlite3.ERROR and db:errmsg():find('syntax error'))
        bad, code = db:prepare('select * from nowhere')
        assert(bad == nil and code == sqlite3.ERROR and db:errmsg() == 'no such table: nowhere')
        for _, empty in ipairs({'', '  ', '-- nothing here'}) do
            local none, rest = db:prepare(empty)
            assert(not none:isopen() and rest == '' and tostring(none) == 'sqlite virtual machine (closed)')
        end
    )lua");
}

TEST_F(Lsqlite3, StatementsBindStepAndRead) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        db:exec('CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE, score REAL, data BLOB)')
        local ins = db:prepare('INSERT INTO t(name, score, data) VALUES(?, ?, ?)')
        assert(ins:bind_parameter_count() == 3 and ins:bind_parameter_name(1) == nil)
        assert(ins:bind_values('ann', 1.5, nil) == sqlite3.OK)
        assert(ins:step() == sqlite3.DONE and db:last_insert_rowid() == 1 and db:changes() == 1)
        assert(ins:reset() == sqlite3.OK)
        assert(ins:bind(1, 'bob') == sqlite3.OK and ins:bind(2, true) == sqlite3.OK)
        assert(ins:bind_blob(3, 'a\0b') == sqlite3.OK and ins:bind_blob(4, 'x') == sqlite3.RANGE)
        assert(ins:step() == sqlite3.DONE and ins:last_insert_rowid() == 2)
        -- the specific code of a failed step, and reset answering it again
        ins:reset()
        assert(ins:step() == sqlite3.CONSTRAINT and ins:reset() == sqlite3.CONSTRAINT)
        assert(ins:finalize() == sqlite3.OK and not ins:isopen())
        local ok, err = pcall(ins.finalize, ins)
        assert(not ok and err:find('attempt to use closed sqlite virtual machine'), err)

        local sel = db:prepare('SELECT id, name, score, data, score * 2 FROM t WHERE id >= :first ORDER BY id')
        assert(sel:bind_parameter_name(1) == ':first' and sel:bind_names({first = 1}) == sqlite3.OK)
        assert(sel:columns() == 5 and sel:get_name(1) == 'name' and sel:get_type(2) == 'REAL')
        assert(sel:get_type(4) == nil)
        local names, types = sel:get_names(), sel:get_types()
        assert(names[1] == 'id' and names[5] == 'score * 2' and types[4] == 'BLOB' and types[5] == nil)
        assert(sel:get_named_types().name == 'TEXT' and select(4, sel:get_utypes()) == 'BLOB')
        assert(select('#', sel:get_unames()) == 5)
        assert(sel:step() == sqlite3.ROW)
        local v = sel:get_values()
        assert(v[1] == 1 and v[2] == 'ann' and v[3] == 1.5 and v[4] == nil and v[5] == 3)
        assert(sel:step() == sqlite3.ROW)
        local row = sel:get_named_values()
        assert(row.id == 2 and row.name == 'bob' and row.score == 1 and row.data == 'a\0b')
        local id, name = sel:get_uvalues()
        assert(id == 2 and name == 'bob' and sel:get_value(1) == 'bob')
        assert(sel:step() == sqlite3.DONE)
        -- stepping again after the end runs the statement again
        assert(sel:step() == sqlite3.ROW and sel:get_value(1) == 'ann')
        assert(db:total_changes() == 2)
    )lua");
}

TEST_F(Lsqlite3, StatementAliasesAreTheSameMethods) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        local stmt = db:prepare('select 1 as one, 2.5 as two')
        assert(stmt:inames()[2] == 'two' and stmt:itypes()[1] == nil and next(stmt:type()) == nil)
        stmt:step()
        assert(stmt:data().one == 1 and stmt:idata()[2] == 2.5)
        assert(db:execute('select 1') == sqlite3.OK and db:error_code() == 0 and db:error_message() == 'not an error')
    )lua");
}

// Values go in through SQLite's binding and come out with their exact bytes.
TEST_F(Lsqlite3, ValuesConvertBothWays) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        local stmt = db:prepare('select ?, typeof(?), ?, typeof(?), ?, ?')
        stmt:bind_values(7, 7, true, false, nil, "x'); DROP TABLE t; --\0end")
        assert(stmt:step() == sqlite3.ROW)
        local a, ta, b, tb, c, d = stmt:get_uvalues()
        assert(a == 7 and ta == 'real' and b == 1 and tb == 'integer' and c == nil)
        assert(d == "x'); DROP TABLE t; --\0end")
        for big in db:urows('select 9007199254740993') do assert(big == 9007199254740992) end
    )lua");
}

TEST_F(Lsqlite3, BindNamesReadsColonAndDollarNamesAndIndexesTheRest) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        local stmt = db:prepare('select :a, $b, @c, ?, ?5')
        local source = setmetatable({a = 'A', b = 'B', c = 'C', [3] = 'third', [4] = 'fourth'},
                                    {__index = function(_, k) return k == 5 and 'fifth' or nil end})
        assert(stmt:bind_names(source) == sqlite3.OK)
        stmt:step()
        local a, b, c, four, five = stmt:get_uvalues()
        assert(a == 'A' and b == 'B' and c == 'third' and four == 'fourth' and five == 'fifth')
        stmt = db:prepare('select @a, @b')
        stmt:bind_names({a = 1, b = 2})
        stmt:step()
        assert(stmt:get_value(0) == nil and stmt:get_value(1) == nil)
    )lua");
}

TEST_F(Lsqlite3, MisusedStatementsRaiseTheDocumentedErrors) {
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"local s = db:prepare('select 1') s:get_values()", "misuse of function"},
        {"local s = db:prepare('select 1') s:get_value(0)", "misuse of function"},
        {"local s = db:prepare('select 1') s:step() s:get_value(1)", "index out of range [0..0]"},
        {"local s = db:prepare('select 1, 2') s:get_name(-1)", "index out of range [0..1]"},
        {"local s = db:prepare('select ?') s:bind(2, 1)", "bind index out of range [1..1]"},
        {"local s = db:prepare('select ?') s:bind_parameter_name(0)", "bind index out of range [1..1]"},
        {"local s = db:prepare('select ?') s:bind(1, {})", "index (1) - invalid data type for bind (table)"},
        {"local s = db:prepare('select ?, ?') s:bind_values(1)",
         "incorrect number of parameters to bind (1 given, 2 to bind)"},
        {"local s = db:prepare('select ?, ?') s:bind_values(1, print)",
         "index (2) - invalid data type for bind (function)"},
        {"local s = db:prepare('select 1') s.step(db)", ":sqlite3:vm expected"},
        {"local s = db:prepare('select 1') s:finalize() s:step()",
         "attempt to use closed sqlite virtual machine"},
        {"local s = db:prepare('select 1') db:close() s:columns()",
         "attempt to use closed sqlite virtual machine"},
    };
    for (const auto& c : cases) {
        lua.run("db = sqlite3.open_memory()");
        EXPECT_LUA_ERROR(lua, c.code, c.error);
    }
}

TEST_F(Lsqlite3, RowIteratorsAnswerTheStatementAndEndAsDocumented) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        db:exec('CREATE TABLE n(a, b); INSERT INTO n VALUES(1, 11); INSERT INTO n VALUES(2, 22)')
        local sum = 0
        for r in db:rows('SELECT * FROM n') do sum = sum + r[1] * r[2] end
        assert(sum == 1 * 11 + 2 * 22)
        local named = {}
        for r in db:nrows('SELECT a, b, b AS a2, a AS b FROM n') do named[#named + 1] = r.a .. r.b .. r.a2 end
        assert(table.concat(named, ' ') == '1111 2222', table.concat(named, ' ')) -- the later b wins
        local both = {}
        for x, y in db:urows('SELECT * FROM n') do both[#both + 1] = x + y end
        assert(both[1] == 12 and both[2] == 24)

        -- the iterator steps the statement it is given; at the end that statement is finalized
        local next, stmt = db:nrows('SELECT a FROM n ORDER BY a')
        assert(tostring(stmt):find('sqlite virtual machine') and next(stmt).a == 1 and next(stmt).a == 2)
        assert(next(stmt) == nil and not stmt:isopen())
        local ok, err = pcall(next, stmt)
        assert(not ok and err:find('attempt to use closed sqlite virtual machine'), err)
        -- a NULL first column ends a urows loop early, as Lua's for does
        local count = 0
        for x in db:urows('SELECT NULL UNION ALL SELECT 1') do count = count + 1 end
        assert(count == 0)

        -- a statement's own iterators reset it at the end, keeping its bindings
        local sel = db:prepare('SELECT b FROM n WHERE a = ?')
        sel:bind_values(2)
        for v in sel:urows() do assert(v == 22) end
        local again = 0
        for r in sel:nrows() do again = again + r.b end
        assert(again == 22 and sel:isopen())
        local f, s = sel:rows()
        assert(s == sel and f(sel)[1] == 22 and f(sel) == nil)

        -- a loop left early keeps its statement until close_vm (temporary ones only) or close
        for r in db:rows('SELECT * FROM n') do break end
        local _, open = db:rows('SELECT * FROM n')
        db:close_vm(true)
        assert(not open:isopen() and sel:isopen())
        db:close_vm()
        assert(not sel:isopen())
    )lua");
    EXPECT_LUA_ERROR(lua, "sqlite3.open_memory():nrows('selec 1')", "near \"selec\": syntax error");
    EXPECT_LUA_ERROR(lua, R"lua(
        local db = sqlite3.open_memory()
        db:exec('CREATE TABLE t(x UNIQUE); INSERT INTO t VALUES(1)')
        for r in db:rows('INSERT INTO t VALUES(1) RETURNING x') do end
    )lua",
                     "UNIQUE constraint failed: t.x");
    EXPECT_LUA_ERROR(lua, R"lua(
        local db = sqlite3.open_memory()
        db:create_function('fail', 0, function() error('no luck', 0) end)
        local stmt = db:prepare('select fail()')
        for r in stmt:rows() do end
    )lua",
                     "no luck");
}

TEST_F(Lsqlite3, ClosingFinalizesEveryStatement) {
    EXPECT_LUA_OK(lua, R"lua(
        local db = sqlite3.open_memory()
        local a, b = db:prepare('select 1'), db:prepare('select 2')
        b:step()
        local _, c = db:urows('select 3')
        assert(db:close() == sqlite3.OK)
        assert(not a:isopen() and not b:isopen() and not c:isopen())
        -- statements keep their database alive: a database made only for a statement stays open
        local lone = sqlite3.open_memory():prepare('select 42')
        collectgarbage()
        assert(lone:step() == sqlite3.ROW and lone:get_value(0) == 42)
        -- left to the collector in any order
        for i = 1, 50 do
            local d = sqlite3.open_memory()
            local s = d:prepare('select 1')
            s:step()
            if i % 2 == 0 then d = nil else s = nil end
        end
        collectgarbage()
        keep = sqlite3.open_memory():prepare('select 1')
    )lua");
}

TEST_F(Lsqlite3, FilesAgreeWithTheSqliteCommandLineTool) {
    testsupport::TempFolder folder;
    const std::string ours = folder.path() + "ours.db", theirs = folder.path() + "theirs.db";
    lua.setString("path", ours);
    EXPECT_LUA_OK(lua, R"lua(
        local db = assert(sqlite3.open(path))
        db:exec('CREATE TABLE cards(code INTEGER, name TEXT)')
        local s = db:prepare('INSERT INTO cards VALUES(?, ?)')
        for _, c in ipairs({{0x10E, 'ace of diamonds'}, {0x402, "deuce of 'spades'"}}) do
            s:bind_values(c[1], c[2]); s:step(); s:reset()
        end
        s:finalize()
        assert(db:db_filename('main'):find('ours.db', 1, true))
        db:close()
    )lua");
    EXPECT_EQ(
        runCommand("sqlite3 -separator '|' '" + ours + "' 'SELECT code, name FROM cards ORDER BY code'"),
        "270|ace of diamonds\n1026|deuce of 'spades'\n");

    runCommand("sqlite3 '" + theirs +
               "' \"CREATE TABLE t(a INTEGER, b REAL, c TEXT, d BLOB); "
               "INSERT INTO t VALUES(-9007199254740992, 0.5, 'x', X'00FF'), (NULL, NULL, NULL, NULL);\"");
    lua.setString("path", theirs);
    EXPECT_LUA_OK(lua, R"lua(
        local db = assert(sqlite3.open(path, sqlite3.OPEN_READONLY))
        local rows = {}
        for r in db:nrows('SELECT * FROM t ORDER BY rowid') do rows[#rows + 1] = r end
        assert(rows[1].a == -2^53 and rows[1].b == 0.5 and rows[1].c == 'x' and rows[1].d == '\0\255')
        assert(rows[2].a == nil and next(rows[2]) == nil)
        assert(db:exec('INSERT INTO t VALUES(1, 1, 1, 1)') == sqlite3.READONLY)
        db:close()
    )lua");
}
