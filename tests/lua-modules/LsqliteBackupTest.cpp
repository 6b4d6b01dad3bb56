// lsqlite3's online backup: a file made by the sqlite3 tool copied into memory, changed there and copied
// back, then read again by the tool.
#include "LsqliteFixture.h"

TEST_F(Lsqlite3, BackupCopiesAFileIntoMemoryAndBack) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "cards.db";
    runCommand(
        "sqlite3 '" + path +
        "' \"CREATE TABLE t(n INTEGER, pad TEXT); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
        "FROM c WHERE n < 500) INSERT INTO t SELECT n, printf('%0100d', n) FROM c;\"");
    lua.setString("path", path);
    EXPECT_LUA_OK(lua, R"lua(
        local file, memory = assert(sqlite3.open(path)), sqlite3.open_memory()
        local bu = sqlite3.backup_init(memory, 'main', file, 'main')
        assert(bu:step(1) == sqlite3.OK)
        local pages = bu:pagecount()
        assert(pages > 10 and bu:remaining() == pages - 1, pages)
        assert(bu:step(-1) == sqlite3.DONE and bu:remaining() == 0)
        assert(bu:finish() == sqlite3.OK)
        local ok, err = pcall(function() return bu:step(1) end)
        assert(not ok and err:find('attempt to use closed sqlite backup'), err)
        for n, total in memory:urows('SELECT count(*), sum(n) FROM t') do assert(n == 500 and total == 125250) end

        assert(memory:exec('DELETE FROM t WHERE n > 10; UPDATE t SET pad = \'changed\' WHERE n = 1') == sqlite3.OK)
        bu = sqlite3.backup_init(file, 'main', memory, 'main')
        assert(bu:step(-1) == sqlite3.DONE and bu:finish() == sqlite3.OK)
        file:close()
    )lua");
    EXPECT_EQ(
        runCommand("sqlite3 '" + path + "' 'SELECT count(*), max(n) FROM t; SELECT pad FROM t WHERE n = 1'"),
        "10|10\nchanged\n");
}

TEST_F(Lsqlite3, BackupRefusalsAndClosedDatabases) {
    EXPECT_LUA_OK(lua, R"lua(
        local a, b = sqlite3.open_memory(), sqlite3.open_memory()
        a:exec('CREATE TABLE t(x); INSERT INTO t VALUES(1)')
        assert(sqlite3.backup_init(a, 'main', a, 'main') == nil)
        assert(a:errmsg() == 'source and destination must be distinct', a:errmsg())
        assert(sqlite3.backup_init(b, 'nowhere', a, 'main') == nil and b:errmsg() == 'unknown database nowhere')

        -- a backup keeps both databases alive, and closing either finishes it
        local bu = sqlite3.backup_init(sqlite3.open_memory(), 'main', a, 'main')
        collectgarbage()
        assert(bu:step(-1) == sqlite3.DONE)
        bu = sqlite3.backup_init(b, 'main', a, 'main')
        a:close()
        local ok, err = pcall(function() return bu:step(-1) end)
        assert(not ok and err:find('attempt to use closed sqlite backup'), err)
        assert(b:isopen() and b:exec('SELECT 1') == sqlite3.OK)
        ok, err = pcall(sqlite3.backup_init, b, 'main', a, 'main')
        assert(not ok and err:find('attempt to use closed sqlite database'), err)
    )lua");
}
