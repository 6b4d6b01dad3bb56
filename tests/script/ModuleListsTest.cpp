// The native module lists, through the engine's real Lua state as the application object sets it up.
#include "LuaExtensions.h"
#include "LuaModuleRegister.h"
#include "LuaTestFixture.h"

namespace {

class ModuleListsTest : public enginetest::LuaEngineTest {
  protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        lua_module_register(L);
        registerLuaExtensions();
        run("__G__ERROR_TRACKBACK__ = function(message) failure = tostring(message) return message end");
    }
    // Runs the code and answers the global "answer" as text.
    std::string answer(const std::string& code) {
        run("answer = nil; failure = nil\n" + code);
        if (global("failure") != "nil") return "failed: " + global("failure");
        return global("answer");
    }
};

TEST_F(ModuleListsTest, PreloadsWaitForRequireAndTheProtocolBufferModulesAreOpen) {
    EXPECT_EQ(answer(R"(
        local names = {}
        for _, name in ipairs({"cjson", "zlib", "pack", "lfs", "lsqlite3"}) do
            names[#names + 1] = type(package.preload[name])
            names[#names + 1] = tostring(package.loaded[name])
        end
        answer = table.concat(names, " "))"),
              "function nil function nil function nil function nil function nil");
    EXPECT_EQ(answer("answer = type(package.loaded['pb']) .. ' ' .. type(pb) .. ' ' .. "
                     "type(package.loaded['protobuf.c']) .. ' ' .. type(read_protobuf_file_c)"),
              "table table table function");
    EXPECT_EQ(answer("answer = type(debug.getregistry()['protobuf.IOString'])"), "table");
}

TEST_F(ModuleListsTest, RequiredModulesWorkAndSetTheirGlobals) {
    EXPECT_EQ(
        answer(
            "answer = tostring(require('pack')) .. ' ' .. type(string.pack) .. ' ' .. type(string.unpack)"),
        "true function function");
    EXPECT_EQ(answer("local next, a, b = string.unpack(string.pack('>h>i', 7, -2), '>h>i') answer = a + b"),
              "5");
    EXPECT_EQ(answer("local lfs = require('lfs') answer = type(lfs.attributes) .. ' ' .. "
                     "tostring(rawequal(lfs, _G.lfs))"),
              "function true");
    EXPECT_EQ(answer("local m = require('lsqlite3') answer = tostring(rawequal(m, sqlite3)) .. ' ' .. "
                     "m.open_memory():exec('create table t(x)')"),
              "true 0");
    EXPECT_EQ(answer("local z = require('zlib') local packed = z.deflate()('poker hands', 'finish') "
                     "answer = z.inflate()(packed)"),
              "poker hands");
}

TEST_F(ModuleListsTest, TheJsonModuleAnswersNilAndAMessageForBadText) {
    EXPECT_EQ(answer(R"(
        local cjson = require('cjson')
        local value, message = cjson.decode('{"seats": [1, 2,')
        answer = tostring(value) .. ' ' .. type(message) .. ' ' .. cjson.encode({3})
    )"),
              "nil string [3]");
}

TEST_F(ModuleListsTest, ReadProtobufFileReadsWholeFilesAlongTheSearchPaths) {
    dir.write("proto/game.pb", std::string("\x0a\x00\x02zero\x00end", 10));
    cocos2d::FileUtils::getInstance()->addSearchPath("proto");
    EXPECT_EQ(answer("local data = read_protobuf_file_c('game.pb') answer = #data .. ':' .. data:byte(2) .. "
                     "data:sub(4, 7)"),
              "10:0zero");
    EXPECT_EQ(answer("answer = '[' .. read_protobuf_file_c('missing.pb') .. ']'"), "[]");
    // The last argument names the file; a number is taken as its text; the name ends at a zero byte.
    dir.write("proto/12", "twelve");
    EXPECT_EQ(
        answer("answer = read_protobuf_file_c('missing.pb', 'game.pb'):len() .. read_protobuf_file_c(12)"),
        "10twelve");
    EXPECT_EQ(answer("answer = read_protobuf_file_c('12\\0ignored')"), "twelve");
}

TEST_F(ModuleListsTest, ReadProtobufFileRefusesANamedPipeWithoutWaiting) {
    enginetest::NamedPipe pipe(dir.path() + "game.pb");
    enginetest::LogCapture log;
    EXPECT_EQ(answer("answer = '[' .. read_protobuf_file_c('" + pipe.path() + "') .. ']'"), "[]");
    EXPECT_FALSE(pipe.waitedOn());
}

TEST_F(ModuleListsTest, ReadProtobufFileRaisesTheStandardArgumentErrors) {
    EXPECT_EQ(answer("local ok, message = pcall(read_protobuf_file_c, {}) answer = message"),
              "bad argument #1 to '?' (string expected, got table)");
    EXPECT_EQ(answer("local ok, message = pcall(read_protobuf_file_c, 'a', {}) answer = message"),
              "bad argument #2 to '?' (string expected, got table)");
    EXPECT_EQ(answer("local ok, message = pcall(read_protobuf_file_c) answer = message"),
              "bad argument #1 to '?' (string expected, got no value)");
}

TEST_F(ModuleListsTest, WithoutAGlobalsTableOnlyThePreloadsAndPbAreRegistered) {
    // A fresh state whose global "_G" is not a table.
    lua_State* bare = luaL_newstate();
    luaL_openlibs(bare);
    luaL_dostring(bare, "_G = 1");
    const int top = lua_gettop(bare);
    EXPECT_EQ(register_pbc_module(bare), 1);
    EXPECT_EQ(lua_gettop(bare), top);
    luaL_dostring(bare, "return read_protobuf_file_c == nil and package.loaded['protobuf.c'] == nil");
    EXPECT_TRUE(lua_toboolean(bare, -1));
    lua_settop(bare, top);
    EXPECT_EQ(preloadLuaExtensions(bare), 1);
    EXPECT_TRUE(lua_istable(bare, -1)); // pb's module, left by its opener
    lua_close(bare);
}

TEST_F(ModuleListsTest, TheListsLeaveTheStackAsTheyFoundIt) {
    lua_pushstring(L, "below");
    const int before = lua_gettop(L);
    lua_module_register(L);
    registerLuaExtensions();
    EXPECT_EQ(lua_gettop(L), before);
    lua_pop(L, 1);
}

} // namespace
