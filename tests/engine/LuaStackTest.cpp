// The Lua stack's routines: script results, error handlers, handlers of native callbacks, pushes,
// assertions, the engine's registrations and the require searcher for plain files.
#include "LuaTestFixture.h"
#include "base/Ref.h"
#include "lua/EngineBindings.h"
#include "lua/ExtensionBindings.h"
#include "lua/LuaBasicConversions.h"
#include "lua/ModuleBindings.h"
#include "lua/tolua_fix.h"

#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace {

using enginetest::LogCapture;
using enginetest::LuaEngineTest;

TEST_F(LuaEngineTest, ScriptFileResultsConvertToInt) {
    const std::pair<const char*, int> cases[] = {
        {"return true", 1},  {"return 7", 7},        {"return {}", 0},  {"", 0},
        {"return false", 0}, {"return '12'", 12},    {"return 'x'", 0}, {"return 7.9", 7},
        {"return -3", -3},   {"error('failed')", 0}, {"return nil", 0}, {"return 5, 6", 5},
    };
    int i = 0;
    for (const auto& [code, expected] : cases) {
        std::string name = "script" + std::to_string(i++) + ".lua";
        dir.write(name, code);
        EXPECT_EQ(LuaEngine::getInstance()->executeScriptFile(name.c_str()), expected) << code;
    }
}

TEST_F(LuaEngineTest, ScriptFileIsFoundAlongTheSearchPathsAndLuacWins) {
    auto* files = cocos2d::FileUtils::getInstance();
    dir.write("first/config/client.lua", "return 1");
    dir.write("second/config/client.lua", "return 2");
    files->addSearchPath("first");
    EXPECT_EQ(stack->executeScriptFile("config/client.lua"), 1);
    files->addSearchPath("second", true);
    EXPECT_EQ(stack->executeScriptFile("config/client.lua"), 2);
    dir.write("second/config/client.luac", "return 3");
    EXPECT_EQ(stack->executeScriptFile("config/client.lua"), 3);
    EXPECT_EQ(stack->executeScriptFile("config/client.luac"), 3);
    EXPECT_EQ(stack->executeScriptFile((dir.path() + "first/config/client.lua").c_str()), 1);
}

TEST_F(LuaEngineTest, MissingOrBrokenScriptLogsAndAnswersZero) {
    dir.write("broken.lua", "return (");
    for (const char* name : {"missing.lua", "broken.lua"}) {
        LogCapture log;
        EXPECT_EQ(stack->executeScriptFile(name), 0);
        EXPECT_NE(log.text().find(name), std::string::npos) << name;
    }
    EXPECT_EQ(stack->executeScriptFile(nullptr), 0);
    EXPECT_EQ(stack->executeScriptFile(""), 0);
}

TEST_F(LuaEngineTest, ExecuteFunctionUsesTheErrorHandlerGlobal) {
    run("reported = nil; __G__ERROR_TRACKBACK__ = function(msg) reported = msg; return 'handled' end");
    EXPECT_EQ(run("error('boom')"), 0);
    EXPECT_NE(global("reported").find("boom"), std::string::npos);

    // The engine's usual handler name is not the one this routine calls.
    run("reported = nil; __G__ERROR_TRACKBACK__ = nil; __G__TRACKBACK__ = function(msg) reported = msg end");
    EXPECT_EQ(run("error('boom')"), 0);
    EXPECT_EQ(global("reported"), "nil");

    // A handler that is not a function is not used.
    run("__G__TRACKBACK__ = nil; __G__ERROR_TRACKBACK__ = 'not a function'");
    EXPECT_EQ(run("error('boom')"), 0);
    run("__G__ERROR_TRACKBACK__ = nil");
}

TEST_F(LuaEngineTest, ExecuteFunctionLeavesTheStackAsItWasBeforeThePushes) {
    run("__G__ERROR_TRACKBACK__ = function(msg) return msg end");
    lua_pushstring(L, "below");
    const int before = lua_gettop(L);
    const char* bodies[] = {"return 4", "error('x')", "return {}"};
    for (const char* body : bodies) {
        ASSERT_EQ(luaL_loadstring(L, (std::string("local a, b = ... ") + body).c_str()), 0);
        lua_pushinteger(L, 1);
        lua_pushinteger(L, 2);
        stack->executeFunction(2);
        EXPECT_EQ(lua_gettop(L), before) << body;
    }
    // Not a function: it and its arguments are removed.
    lua_pushinteger(L, 5);
    lua_pushinteger(L, 6);
    {
        LogCapture log;
        EXPECT_EQ(stack->executeFunction(1), 0);
    }
    EXPECT_EQ(lua_gettop(L), before);
    lua_pop(L, 1);
    run("__G__ERROR_TRACKBACK__ = nil");
}

TEST_F(LuaEngineTest, CallbackRoutinesUseTheEngineHandlerName) {
    run("which = nil\n"
        "__G__ERROR_TRACKBACK__ = function(msg) which = 'error' return msg end\n"
        "__G__TRACKBACK__ = function(msg) which = 'engine' return msg end\n"
        "function failing() error('callback failed') end\n"
        "function adding(a, b) return a + b, 'sum' end");
    lua_getglobal(L, "failing");
    int failing = toluafix_ref_function(L, -1, 0);
    lua_getglobal(L, "adding");
    int adding = toluafix_ref_function(L, -1, 0);
    lua_pop(L, 2);
    ASSERT_NE(failing, 0);
    ASSERT_NE(adding, 0);

    EXPECT_EQ(stack->executeFunction(failing, 0, 1, nullptr), 0);
    EXPECT_EQ(global("which"), "engine");
    LuaValueArray results;
    run("which = nil");
    EXPECT_FALSE(stack->executeFunctionReturnArray(failing, 0, 1, results));
    EXPECT_EQ(global("which"), "engine");
    run("which = nil");
    EXPECT_EQ(stack->executeFunctionByHandler(failing, 0), 0);
    EXPECT_EQ(global("which"), "error");

    stack->pushInt(2);
    stack->pushInt(3);
    int seen = 0;
    EXPECT_EQ(stack->executeFunction(adding, 2, 2,
                                     [&](lua_State* state, int count) {
                                         EXPECT_EQ(count, 2);
                                         seen = static_cast<int>(lua_tointeger(state, -2));
                                     }),
              1);
    EXPECT_EQ(seen, 5);
    stack->pushInt(4);
    stack->pushInt(5);
    EXPECT_TRUE(stack->executeFunctionReturnArray(adding, 2, 2, results));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results.front().intValue(), 9);
    EXPECT_EQ(results.back().stringValue(), "sum");
    stack->pushInt(1);
    stack->pushInt(2);
    EXPECT_EQ(stack->executeFunctionByHandler(adding, 2), 3);

    int copy = stack->reallocateScriptHandler(adding);
    EXPECT_NE(copy, adding);
    stack->removeScriptHandler(adding);
    {
        LogCapture log;
        EXPECT_EQ(stack->executeFunctionByHandler(adding, 0), 0);
    }
    stack->pushInt(1);
    stack->pushInt(1);
    EXPECT_EQ(stack->executeFunctionByHandler(copy, 2), 2);
    run("__G__ERROR_TRACKBACK__ = nil; __G__TRACKBACK__ = nil");
}

TEST_F(LuaEngineTest, GlobalFunctionsRun) {
    run("function answer() return 42 end");
    EXPECT_EQ(stack->executeGlobalFunction("answer"), 42);
    LogCapture log;
    EXPECT_EQ(stack->executeGlobalFunction("no_such_function"), 0);
}

// A script may guard its globals against unknown names (the "strict" idiom) and define neither handler.
// The stack's own reads of globals then raise, which outside a protected call would end the process
// ("unprotected error in call to Lua API"): every routine must carry on as if the global were nil.
TEST_F(LuaEngineTest, AStrictGlobalTableNeverEndsTheProcess) {
    lua_getglobal(L, "tostring");
    const int tostringRef = toluafix_ref_function(L, -1, 0);
    lua_pop(L, 1);
    ASSERT_EQ(run(R"(
        setmetatable(_G, {
            __index = function(_, name) error("undeclared global " .. tostring(name), 2) end,
            __newindex = function(_, name) error("assignment to undeclared global " .. tostring(name), 2) end,
        })
        return 1)"),
              1);
    // Whatever happens below, the next tests get a plain _G back.
    struct Unstrict {
        lua_State* L;
        ~Unstrict() {
            lua_pushnil(L);
            lua_setmetatable(L, LUA_GLOBALSINDEX);
        }
    } unstrict{L};

    EXPECT_EQ(run("return 7"), 7);
    EXPECT_EQ(run("error('boom')"), 0);
    EXPECT_EQ(run("return undeclared"), 0);
    {
        LogCapture log;
        EXPECT_EQ(stack->executeGlobalFunction("no_such_function"), 0);
        EXPECT_NE(log.text().find("undeclared global no_such_function"), std::string::npos);
    }
    // The callback routines, as the engine calls them for timers and events.
    stack->pushInt(12);
    int seen = 0;
    EXPECT_EQ(
        stack->executeFunction(tostringRef, 1, 1,
                               [&](lua_State* state, int) { seen = std::atoi(lua_tostring(state, -1)); }),
        1);
    EXPECT_EQ(seen, 12);
    LuaValueArray results;
    stack->pushInt(3);
    EXPECT_TRUE(stack->executeFunctionReturnArray(tostringRef, 1, 1, results));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().stringValue(), "3");
    stack->pushInt(4);
    EXPECT_EQ(stack->executeFunctionByHandler(tostringRef, 1), 4);
    // And the stack's changes to package, with package itself removed.
    ASSERT_EQ(run("rawset(_G, 'package_kept', package) rawset(_G, 'package', nil) return 1"), 1);
    {
        LogCapture log;
        stack->addSearchPath("/nowhere");
        EXPECT_EQ(stack->reload("nothing"), 0);
        EXPECT_NE(log.text().find("undeclared global package"), std::string::npos);
    }
    ASSERT_EQ(run("rawset(_G, 'package', package_kept) rawset(_G, 'package_kept', nil) return 1"), 1);
    stack->removeScriptHandler(tostringRef);
}

TEST_F(LuaEngineTest, PushedValuesReachLua) {
    LuaValueDict dict;
    dict["n"] = LuaValue::intValue(3);
    dict["f"] = LuaValue::floatValue(0.5f);
    dict["s"] = LuaValue::stringValue(std::string("a\0b", 3));
    dict["list"] = LuaValue::arrayValue({LuaValue::booleanValue(true), LuaValue::intValue(8)});
    run("function check(d, l, str, nothing, long) "
        "return d.n == 3 and d.f == 0.5 and d.s == 'a\\0b' and d.list[1] == true and d.list[2] == 8 "
        "and l[1] == 'x' and #l == 1 and str == 'ab' and nothing == nil and long == 123456789012 end");
    lua_getglobal(L, "check");
    stack->pushLuaValueDict(dict);
    stack->pushLuaValueArray({LuaValue::stringValue("x")});
    stack->pushString("abc", 2);
    stack->pushNil();
    stack->pushLong(123456789012L);
    EXPECT_EQ(stack->executeFunction(5), 1);
}

class Probe : public cocos2d::Ref {
  public:
    Probe() = default;
};

TEST_F(LuaEngineTest, PushedObjectsKeepOneUserdataAndAreCutOffWhenDestroyed) {
    cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(LuaEngine::getInstance());
    auto* probe = new Probe();
    stack->pushObject(probe, "cc.Ref");
    lua_setglobal(L, "first");
    stack->pushObject(probe, "cc.Ref");
    lua_setglobal(L, "second");
    EXPECT_NE(probe->_luaID, 0);
    EXPECT_EQ(run("return first == second and type(first) == 'userdata'"), 1);

    lua_getglobal(L, "first");
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), probe);
    lua_pop(L, 1);
    probe->release();
    lua_getglobal(L, "first");
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), nullptr);
    lua_pop(L, 1);
    run("first = nil; second = nil");
}

int assertingFunction(lua_State* L) {
    LuaStack::fromState(L)->handleAssert("native check failed");
    return 0;
}

TEST_F(LuaEngineTest, AssertionsFailInsideTheRunningScript) {
    EXPECT_FALSE(stack->handleAssert("outside any script"));
    lua_register(L, "asserting", assertingFunction);
    EXPECT_EQ(run("local ok, msg = pcall(asserting) "
                  "return not ok and msg:find('ASSERT FAILED ON LUA EXECUTE: native check failed', 1, true) "
                  "~= nil"),
              1);
}

TEST_F(LuaEngineTest, EngineRegistrationsProvideCcRefAndZipLoading) {
    EXPECT_EQ(run("return type(cc) == 'table' and type(cc.Ref) == 'table'"), 1);
    EXPECT_EQ(g_luaType[typeid(cocos2d::Ref).name()], "cc.Ref");
    EXPECT_EQ(g_typeCast["Ref"], "cc.Ref");
    register_all_quick_manual(L);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(run("return type(cc.LuaLoadChunksFromZIP) == 'function'"), 1);
}

TEST_F(LuaEngineTest, ModuleRegistrationsLeaveTheStackAndPreloadLuasocket) {
    int (*const registrations[])(lua_State*) = {
        register_cocosdenshion_module,
        register_network_module,
        register_cocostudio_module,
        register_ui_module,
        register_extension_module,
        register_spine_module,
        register_cocos3d_module,
        register_audioengine_module,
        register_physics3d_module,
        luaopen_cocos2dx_extra_luabinding,
        register_all_cocos2dx_extension_filter,
        register_all_cocos2dx_extension_nanovg,
        register_all_cocos2dx_extension_nanovg_manual,
        luaopen_HelperFunc_luabinding,
    };
    for (auto registration : registrations) {
        registration(L);
        EXPECT_EQ(lua_gettop(L), top);
    }
    EXPECT_EQ(run("return type(package.preload['socket.core']) == 'function' and "
                  "type(package.preload['mime.core']) == 'function'"),
              1);
    EXPECT_EQ(run("return require('socket').gettime() > 0 and require('mime').b64('poker') == 'cG9rZXI='"),
              1);
}

TEST_F(LuaEngineTest, PrintWritesOneLogLine) {
    LogCapture log;
    run("print('cards', 52, nil, true)");
    run("release_print('dealt')");
    EXPECT_EQ(log.text(), "cards\t52\tnil\ttrue\ndealt\n");
}

TEST_F(LuaEngineTest, RequireFindsDottedModulesAlongTheSearchPaths) {
    auto* files = cocos2d::FileUtils::getInstance();
    files->addSearchPath("src");
    dir.write("src/app/models/table_state.lua", "return { seats = 9 }");
    dir.write("src/app/compiled.luac", "return 'luac'");
    dir.write("src/app/compiled.lua", "return 'lua'");
    EXPECT_EQ(run("return require('app.models.table_state').seats"), 9);
    EXPECT_EQ(run("return require('app.compiled') == 'luac'"), 1);

    // Lua's own path templates are searched too, with .luac ahead of .lua.
    stack->addSearchPath((dir.path() + "lib").c_str());
    dir.write("lib/util/strings.luac", "return 'from lib'");
    EXPECT_EQ(run("return require('util.strings') == 'from lib'"), 1);

    EXPECT_EQ(run("local ok, msg = pcall(require, 'no.such.module') "
                  "return not ok and msg:find(\"no file 'no/such/module.luac'\", 1, true) ~= nil"),
              1);
    dir.write("src/app/bad.lua", "return (");
    {
        LogCapture log;
        EXPECT_EQ(run("local ok, msg = pcall(require, 'app.bad') "
                      "return not ok and msg:find(\"error loading module 'app.bad'\", 1, true) ~= nil"),
                  1);
    }
    run("package.loaded['app.models.table_state'] = nil; package.loaded['app.compiled'] = nil; "
        "package.loaded['util.strings'] = nil");
}

TEST_F(LuaEngineTest, ReloadRunsTheModuleAgain) {
    cocos2d::FileUtils::getInstance()->addSearchPath("src");
    dir.write("src/counter.lua", "loads = (loads or 0) + 1 return loads");
    run("loads = 0");
    EXPECT_EQ(run("return require('counter')"), 1);
    EXPECT_EQ(run("return require('counter')"), 1);
    EXPECT_EQ(stack->reload("counter"), 2);
    run("package.loaded['counter'] = nil");
}

TEST(LuaBasicConversions, FollowTheBindingAcceptanceRules) {
    lua_State* L = luaL_newstate();
    std::string text = "unchanged";
    bool flag = true;
    int number = 99;

    lua_pushnil(L);
    EXPECT_TRUE(luaval_to_std_string(L, -1, &text, "f"));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(luaval_to_boolean(L, -1, &flag, "f"));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(luaval_to_int32(L, -1, &number, "f"));
    EXPECT_EQ(number, 99);

    lua_pushlstring(L, "a\0b", 3);
    EXPECT_TRUE(luaval_to_std_string(L, -1, &text, "f"));
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_FALSE(luaval_to_boolean(L, -1, &flag, "f"));
    EXPECT_FALSE(luaval_to_int32(L, -1, &number, "f"));

    lua_pushnumber(L, 12.75);
    EXPECT_TRUE(luaval_to_std_string(L, -1, &text, "f"));
    EXPECT_EQ(text, "12.75");
    EXPECT_TRUE(luaval_to_int32(L, -1, &number, "f"));
    EXPECT_EQ(number, 12);

    const std::pair<double, int> numbers[] = {
        {-7.9, -7},         {2147483647.0, 2147483647}, {-2147483648.0, INT32_MIN}, {2147483648.0, INT32_MIN},
        {1e300, INT32_MIN}, {std::nan(""), INT32_MIN}};
    for (const auto& [value, expected] : numbers) {
        lua_pushnumber(L, value);
        EXPECT_TRUE(luaval_to_int32(L, -1, &number, "f"));
        EXPECT_EQ(number, expected) << value;
    }
    lua_pushstring(L, " 0x10 ");
    EXPECT_TRUE(luaval_to_int32(L, -1, &number, "f"));
    EXPECT_EQ(number, 16);

    lua_pushboolean(L, 1);
    EXPECT_TRUE(luaval_to_boolean(L, -1, &flag, "f"));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(luaval_to_std_string(L, -1, &text, "f"));
    lua_newtable(L);
    EXPECT_FALSE(luaval_to_std_string(L, -1, &text, "f"));
    EXPECT_FALSE(luaval_to_int32(L, -1, &number, "f"));
    EXPECT_FALSE(luaval_to_boolean(L, -1, &flag, "f"));

    const int before = lua_gettop(L);
    ccvector_int_to_luaval(L, {5, -1, 300});
    EXPECT_EQ(lua_gettop(L), before + 1);
    EXPECT_EQ(lua_objlen(L, -1), 3u);
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tonumber(L, -1), -1);
    lua_close(L);
}

} // namespace
