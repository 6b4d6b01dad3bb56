// Signed scripts and zip packages through the real Lua engine with the script key installed.
#include "FinalizerTrap.h"
#include "LuaTestFixture.h"
#include "lua/EngineBindings.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using enginetest::expectedScriptKey;
using enginetest::LogCapture;
using enginetest::signChunk;
using enginetest::writeZip;

const std::string bom = "\xEF\xBB\xBF";

class SignedChunkTest : public enginetest::LuaEngineTest {
  protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        // The engine's stack gets its key once per process, as at start-up.
        static bool keyed = [] {
            LuaStack* engineStack = LuaEngine::getInstance()->getLuaStack();
            engineStack->setXXTEAKeyAndSign("fifteen-chars!!", 15, "ombrel", 6);
            register_all_quick_manual(engineStack->getLuaState());
            return engineStack->applyScriptKey();
        }();
        ASSERT_TRUE(keyed);
        key = expectedScriptKey();
    }

    // Runs LuaLoadChunksFromZIP as a script would.
    bool loadZip(const std::string& path) {
        lua_getglobal(L, "cc");
        lua_getfield(L, -1, "LuaLoadChunksFromZIP");
        lua_pushstring(L, path.c_str());
        lua_call(L, 1, 1);
        bool loaded = lua_toboolean(L, -1) != 0;
        lua_pop(L, 2);
        return loaded;
    }

    std::string key;
};

TEST_F(SignedChunkTest, SignedScriptRunsWithAndWithoutByteOrderMark) {
    dir.write("plain.lua", "return 7");
    dir.write("signed.luac", signChunk("signed_ran = true return 7", key));
    dir.write("signed_bom.luac", signChunk(bom + "return 8", key));
    dir.write("plain_bom.lua", bom + "return 9");
    EXPECT_EQ(stack->executeScriptFile("plain.lua"), 7);
    EXPECT_EQ(stack->executeScriptFile("signed.luac"), 7);
    EXPECT_EQ(global("signed_ran"), "true");
    EXPECT_EQ(stack->executeScriptFile("signed_bom.lua"), 8);
    EXPECT_EQ(stack->executeScriptFile("plain_bom.lua"), 9);
    run("signed_ran = nil");
}

TEST_F(SignedChunkTest, SignedModulesLoadThroughRequire) {
    cocos2d::FileUtils::getInstance()->addSearchPath("src");
    dir.write("src/game/rules.luac", signChunk("return { blinds = 2 }", key));
    dir.write("src/game/bom_rules.luac", signChunk(bom + "return { blinds = 4 }", key));
    EXPECT_EQ(run("return require('game.rules').blinds"), 2);
    EXPECT_EQ(run("return require('game.bom_rules').blinds"), 4);
    run("package.loaded['game.rules'] = nil; package.loaded['game.bom_rules'] = nil");
}

TEST_F(SignedChunkTest, AnotherKeyFailsWithALogLine) {
    std::string otherKey = key;
    otherKey[2] = otherKey[2] == 'a' ? 'b' : 'a';
    dir.write("other.luac", signChunk("return 7", otherKey));
    LogCapture log;
    EXPECT_EQ(stack->executeScriptFile("other.luac"), 0);
    std::string logged = log.text();
    EXPECT_NE(logged.find("other.luac"), std::string::npos);
    EXPECT_EQ(logged.find(key.substr(2, 14)), std::string::npos);
}

TEST_F(SignedChunkTest, SignedChunkWithoutTheKeyIsHandedToLuaUnchangedAndFails) {
    LuaStack* fresh = LuaStack::create();
    fresh->retain();
    dir.write("signed.luac", signChunk("return 7", key));
    dir.write("plain.lua", "return 5");
    {
        LogCapture log;
        EXPECT_EQ(fresh->executeScriptFile("signed.luac"), 0);
    }
    EXPECT_EQ(fresh->executeScriptFile("plain.lua"), 5);
    fresh->release();
}

TEST_F(SignedChunkTest, ZipPackagesPlainAndSignedBecomePreloads) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"app/", ""},
        {"app/table.lua", "return { name = 'plain entry' }"},
        {"app/signed.luac", signChunk(bom + "return { name = 'signed entry' }", key)},
        {"main.lua", "return 'main'"},
    };
    writeZip(dir.path() + "game.zip", entries);
    EXPECT_TRUE(loadZip("game.zip"));
    EXPECT_EQ(run("return type(package.preload['app.table']) == 'function' "
                  "and type(package.preload['app.signed']) == 'function' "
                  "and type(package.preload['main']) == 'function' and package.preload['app'] == nil"),
              1);
    EXPECT_EQ(run("return require('app.table').name == 'plain entry' and require('app.signed').name == "
                  "'signed entry'"),
              1);

    // The same package signed as a whole.
    std::string zipBytes = enginetest::readFile(dir.path() + "game.zip");
    dir.write("signed.zip", signChunk(zipBytes, key));
    run("package.preload['app.table'] = nil; package.preload['app.signed'] = nil; package.preload['main'] = "
        "nil; "
        "package.loaded['app.table'] = nil; package.loaded['app.signed'] = nil");
    EXPECT_TRUE(loadZip("signed.zip"));
    EXPECT_EQ(run("return require('app.signed').name == 'signed entry'"), 1);
    run("package.preload['app.table'] = nil; package.preload['app.signed'] = nil; package.preload['main'] = "
        "nil; "
        "package.loaded['app.table'] = nil; package.loaded['app.signed'] = nil");
}

TEST_F(SignedChunkTest, ZipEntryThatFailsDoesNotStopTheOthers) {
    writeZip(dir.path() + "mixed.zip",
             {{"good.lua", "return 1"}, {"bad.lua", "return ("}, {"late.lua", "return 2"}});
    LogCapture log;
    EXPECT_FALSE(loadZip("mixed.zip"));
    EXPECT_NE(log.text().find("bad.lua"), std::string::npos);
    EXPECT_EQ(run("return type(package.preload['good']) == 'function' and type(package.preload['late']) == "
                  "'function' and package.preload['bad'] == nil"),
              1);
    run("package.preload['good'] = nil; package.preload['late'] = nil");
}

TEST_F(SignedChunkTest, BadInputLogsAndAnswersZeroOrFalse) {
    writeZip(dir.path() + "real.zip", {{"m.lua", "return 1"}});
    std::string zipBytes = enginetest::readFile(dir.path() + "real.zip");
    std::string signedScript = signChunk("return 7", key);
    std::string signedZip = signChunk(zipBytes, key);
    std::string corrupt = signedScript;
    corrupt[10] ^= 0x20;

    const std::pair<std::string, std::string> scripts[] = {
        {"truncated.luac", signedScript.substr(0, signedScript.size() - 1)},
        {"short.luac", signedScript.substr(0, 6 + 4)},
        {"sign_only.luac", "ombrel"},
        {"corrupt.luac", corrupt},
        {"garbage.luac", "ombrel" + std::string(64, '\x5a')},
    };
    for (const auto& [name, bytes] : scripts) {
        dir.write(name, bytes);
        LogCapture log;
        EXPECT_EQ(stack->executeScriptFile(name.c_str()), 0) << name;
        EXPECT_NE(log.text().find(name), std::string::npos) << name;
    }

    const std::pair<std::string, std::string> packages[] = {
        {"not_a_zip.zip", "this is not a zip package"},
        {"cut.zip", zipBytes.substr(0, zipBytes.size() / 2)},
        {"signed_cut.zip", signedZip.substr(0, signedZip.size() - 4)},
        {"signed_garbage.zip", signChunk("not a zip inside", key)},
        {"empty_file.zip", ""},
    };
    for (const auto& [name, bytes] : packages) {
        dir.write(name, bytes);
        LogCapture log;
        EXPECT_FALSE(loadZip(name)) << name;
        EXPECT_NE(log.text().find(name), std::string::npos) << name;
    }
    LogCapture log;
    EXPECT_FALSE(loadZip("missing.zip"));
    EXPECT_EQ(run("return cc.LuaLoadChunksFromZIP({})"), 0);
    EXPECT_EQ(run("return cc.LuaLoadChunksFromZIP()"), 0);
}

// Start-up and the lifecycle hooks run script files from native code, outside any script: a finalizer
// that raises while a file loads (or fails to) is logged, never the end of the process.
TEST_F(SignedChunkTest, AFinalizerThatRaisesWhileAScriptFileLoadsIsNotFatal) {
    testsupport::installFinalizerTrap(L);
    dir.write("good.luac", signChunk("return 5", key));
    std::string corrupt = signChunk("return 7", key);
    corrupt[10] ^= 0x20;
    dir.write("corrupt.luac", corrupt);
    lua_getglobal(L, "disarmFinalizer");
    const int disarm = luaL_ref(L, LUA_REGISTRYINDEX);
    for (const char* file : {"good.luac", "corrupt.luac"}) {
        int fired = 0;
        for (int skip = 0; skip < 200; ++skip) {
            run("armFinalizer(function() error('finalizer says no') end, " + std::to_string(skip) + ")");
            int answer = 0;
            {
                LogCapture log;
                lua_gc(L, LUA_GCRESTART, 0);
                answer = stack->executeScriptFile(file);
            }
            lua_rawgeti(L, LUA_REGISTRYINDEX, disarm);
            ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
            const bool didFire = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
            if (!didFire) {
                EXPECT_EQ(answer, std::string(file) == "good.luac" ? 5 : 0) << file;
                break;
            }
            ++fired;
        }
        EXPECT_GE(fired, 2) << file;
    }
    luaL_unref(L, LUA_REGISTRYINDEX, disarm);
}

TEST_F(SignedChunkTest, HugeFileIsRefusedWithoutReadingIt) {
    // A sparse file one byte past what the loaders take: nothing is allocated for it.
    std::string path = dir.write("huge.luac", "");
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 2147483648LL), 0);
    ::close(fd);
    LogCapture log;
    EXPECT_EQ(stack->executeScriptFile("huge.luac"), 0);
    EXPECT_FALSE(loadZip("huge.luac"));
    EXPECT_NE(log.text().find("huge.luac"), std::string::npos);
}

} // namespace
