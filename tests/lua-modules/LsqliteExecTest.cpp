// lsqlite3's db:exec and its row callback.
#include "LsqliteFixture.h"

namespace {

class LsqliteExec : public Lsqlite3 {
  protected:
    void SetUp() override {
        Lsqlite3::SetUp();
        ASSERT_EQ(lua.run(R"lua(
            db = sqlite3.open_memory()
            db:exec('CREATE TABLE n(a, b); INSERT INTO n VALUES(1, 11); INSERT INTO n VALUES(2, 22)')
        )lua"),
                  "");
    }
};

} // namespace

// The callback must answer 0 (a number or a numeric string) to go on; anything else, no answer or an
// error aborts the exec, which answers ABORT and skips the statements after it.
TEST_F(LsqliteExec, TheCallbacksAnswerDecidesWhetherExecGoesOn) {
    const struct {
        const char* body;
        const char* code;
        int calls;
    } cases[] = {
        {"return 0", "OK", 2},
        {"return '0'", "OK", 2},
        {"return 0.0", "OK", 2},
        {"return 0, 1", "OK", 2},
        {"", "ABORT", 1},
        {"return nil", "ABORT", 1},
        {"return 1", "ABORT", 1},
        {"return -1", "ABORT", 1},
        {"return false", "ABORT", 1},
        {"return true", "ABORT", 1},
        {"return 'x'", "ABORT", 1},
        {"return {}", "ABORT", 1},
        {"error('callback failed')", "ABORT", 1},
        {"error({})", "ABORT", 1},
        {"return undefined_global.field", "ABORT", 1},
    };
    for (const auto& c : cases) {
        const std::string code = std::string(R"lua(
            db:exec('DELETE FROM n WHERE a > 2')
            local calls = 0
            local rc = db:exec('SELECT * FROM n; INSERT INTO n VALUES(3, 33)', function()
                calls = calls + 1
                )lua") + c.body + R"lua(
            end)
            assert(rc == sqlite3.)lua" +
                                 c.code + R"lua(, 'answered ' .. tostring(rc))
            assert(calls == )lua" +
                                 std::to_string(c.calls) + R"lua(, 'called ' .. calls .. ' times')
            local inserted = 0
            db:exec('SELECT count(*) FROM n WHERE a = 3', function(_, _, v) inserted = tonumber(v[1]) return 0 end)
            assert(inserted == (rc == sqlite3.OK and 1 or 0), 'inserted ' .. inserted)
        )lua";
        EXPECT_LUA_OK(lua, code) << "callback body: " << c.body;
    }
}

TEST_F(LsqliteExec, RowsArriveAsStringsInOneReusedValuesTable) {
    EXPECT_LUA_OK(lua, R"lua(
        local seen, valuesTables, namesTables = {}, {}, {}
        local rc = db:exec('SELECT 1 AS x; SELECT 2.5 AS y, NULL AS z UNION ALL SELECT NULL, 4', function(ud, n, values, names)
            assert(ud == 'tag')
            seen[#seen + 1] = n .. ':' .. tostring(values[1]) .. ',' .. tostring(values[2]) .. ':' ..
                              table.concat(names, ',')
            valuesTables[values], namesTables[names] = true, true
            return 0
        end, 'tag')
        assert(rc == sqlite3.OK)
        -- names come from the first row, even for the later statement; NULL clears an entry
        assert(seen[1] == '1:1,nil:x', seen[1])
        assert(seen[2] == '2:2.5,nil:x', seen[2])
        assert(seen[3] == '2:nil,4:x', seen[3])
        assert(next(valuesTables, next(valuesTables)) == nil and next(namesTables, next(namesTables)) == nil)
    )lua");
}

TEST_F(LsqliteExec, WithoutACallbackExecAnswersTheCodeAndLeavesTheMessage) {
    EXPECT_LUA_OK(lua, R"lua(
        assert(db:exec('SELEKT 1') == sqlite3.ERROR)
        assert(db:errcode() == sqlite3.ERROR and db:errmsg() == 'near "SELEKT": syntax error', db:errmsg())
        assert(db:exec('SELECT 1', nil) == sqlite3.OK)
        assert(db:exec('INSERT INTO missing VALUES(1)') == sqlite3.ERROR and db:errmsg():find('no such table'))
    )lua");
    EXPECT_LUA_ERROR(lua, "db:exec('SELECT 1', 42)", "function expected");
    EXPECT_LUA_ERROR(lua, "db:exec(nil)", "string expected");
    EXPECT_LUA_ERROR(lua, "db:exec('SELECT 1;\\0DROP TABLE n')", "SQL text contains zeros");
}

// A callback may use the same database: query it, run another exec, finalize another statement, even
// close it (the exec then stops at the next row and the connection closes when it returns).
TEST_F(LsqliteExec, ACallbackMayUseTheSameDatabase) {
    EXPECT_LUA_OK(lua, R"lua(
        local other = db:prepare('SELECT b FROM n WHERE a = ?')
        local found = {}
        local rc = db:exec('SELECT a FROM n ORDER BY a', function(_, _, values)
            other:bind_values(tonumber(values[1]))
            other:step()
            found[#found + 1] = other:get_value(0)
            other:reset()
            for r in db:nrows('SELECT count(*) AS c FROM n') do found[#found + 1] = r.c end
            assert(db:exec('UPDATE n SET b = b + 1 WHERE a = ' .. values[1]) == sqlite3.OK)
            return 0
        end)
        assert(rc == sqlite3.OK and table.concat(found, ',') == '11,2,22,2', table.concat(found, ','))
        rc = db:exec('SELECT a FROM n', function() if other:isopen() then assert(other:finalize() == 0) end return 0 end)
        assert(rc == sqlite3.OK and not other:isopen())
        local calls = 0
        rc = db:exec('SELECT a FROM n', function() calls = calls + 1 db:close() return 0 end)
        assert(rc == sqlite3.ABORT and calls == 1 and not db:isopen())
    )lua");
}
