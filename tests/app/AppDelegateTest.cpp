// The application object's game-window limit and lifecycle scripts, through the engine's real Lua state.
#include "AppDelegate.h"
#include "GameWindowLimit.h"
#include "LuaTestFixture.h"
#include "base/Director.h"

namespace {

TEST(GameWindowLimit, CodeWordsAreExactAndCaseSensitive) {
    const std::pair<const char*, int> cases[] = {
        {"zeq", 1},  {"vanto", 2}, {"plume", 3}, {"garnet", 4}, {"sorrel", 5}, {"kef", 6},
        {"tusk", 7}, {"yix", 10},  {"fjel", 20}, {"VANTO", 1},  {"vanto ", 1}, {" vanto", 1},
        {"2", 1},    {"", 1},      {"fjell", 1}, {"Fjel", 1},
    };
    for (const auto& [word, allowed] : cases) EXPECT_EQ(gameWindowsAllowedFor(word), allowed) << word;
    EXPECT_EQ(gameWindowsAllowedFor(std::string("vanto\0x", 7)), 1);
}

class GameWindowLimitScript : public enginetest::LuaEngineTest {
  protected:
    int limitFor(const std::string& clientScript) {
        run("client_num = nil");
        dir.write("config/client.lua", clientScript);
        return readGameWindowLimit(LuaEngine::getInstance());
    }
};

TEST_F(GameWindowLimitScript, ClientNumNamesTheLimitUnlessTheScriptAnswers) {
    const std::pair<const char*, int> cases[] = {
        {"client_num = 'vanto'", 2},
        {"client_num = 'fjel'", 20},
        {"client_num = 'vanto' return nil", 2},
        {"client_num = 'vanto' return false", 2},
        {"client_num = 'vanto' return 0", 2},
        {"client_num = 'vanto' return true", 1},
        {"client_num = 'vanto' return 1", 1},
        {"client_num = 'vanto' return -4", 1},
        {"client_num = 2", 1},
        {"client_num = 10", 1},
        {"client_num = true", 1},
        {"client_num = {'vanto'}", 1},
        {"client_num = ''", 1},
        {"client_num = 'Vanto'", 1},
        {"", 1},
        {"client_num = 'vanto' error('broken')", 2}, // the run failed after setting the word
        {"this is not Lua", 1},
    };
    for (const auto& [script, limit] : cases) EXPECT_EQ(limitFor(script), limit) << script;
    // No config/client.lua at all.
    std::remove((dir.path() + "config/client.lua").c_str());
    run("client_num = nil");
    EXPECT_EQ(readGameWindowLimit(LuaEngine::getInstance()), 1);
}

// client_num is read as the game's scripts read a global: a metatable that config/client.lua puts on the
// globals supplies it. One that raises for an unknown name (the "strict" idiom) gives no value, and a
// line in the log.
TEST_F(GameWindowLimitScript, ClientNumIsReadThroughTheGlobalsMetatable) {
    const std::string supplied = R"(
        setmetatable(_G, {
            __index = function(_, name)
                if name == "client_num" then return supply end
            end,
        }))";
    const std::string strict = R"(
        function __G__ERROR_TRACKBACK__(message) print(message) end
        setmetatable(_G, {
            __index = function(_, name) error("undeclared global " .. tostring(name), 2) end,
            __newindex = function(_, name) error("assignment to undeclared global " .. tostring(name), 2) end,
        }))";
    struct Case {
        std::string script;
        int limit;
        bool logged;
    };
    const Case cases[] = {
        {"rawset(_G, 'supply', 'vanto') " + supplied, 2, false},
        {"rawset(_G, 'supply', 'fjel') " + supplied, 20, false},
        {"rawset(_G, 'supply', 2) " + supplied, 1, false},
        {"rawset(_G, 'supply', 'a code word far longer than any in the table') " + supplied, 1, false},
        {supplied, 1, false},
        {"client_num = 'vanto' " + strict, 2, false}, // a value of its own: the metatable is not asked
        {"client_num = 10 " + strict, 1, false},
        {strict, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        enginetest::LogCapture log;
        EXPECT_EQ(limitFor(c.script), c.limit);
        const std::string text = log.text();
        EXPECT_EQ(text.find("[LUA ERROR] reading client_num: ") != std::string::npos, c.logged) << text;
        run("setmetatable(_G, nil) supply = nil");
    }
}

class LifecycleHooks : public enginetest::LuaEngineTest {
  protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        auto* files = cocos2d::FileUtils::getInstance();
        files->setWritablePath(writable.path());
        files->addSearchPath(dir.path());
        run("ran = ''");
    }
    void TearDown() override {
        cocos2d::Director::getInstance()->startAnimation();
        LuaEngineTest::TearDown();
    }

    enginetest::TempFolder writable;
    AppDelegate app;
};

TEST_F(LifecycleHooks, EachHookRunsItsScriptTheWritableCopyFirst) {
    for (const char* hook : {"become_active", "resign_active", "to_background", "to_foreground"}) {
        dir.write(std::string("src/framework/call/") + hook + ".lua",
                  std::string("ran = ran .. 'game:") + hook + " '");
    }
    writable.write("src/framework/call/to_background.luac", "ran = ran .. 'writable:to_background '");
    app.applicationDidBecomeActive();
    app.applicationWillResignActive();
    app.applicationDidEnterBackground();
    EXPECT_TRUE(cocos2d::Director::getInstance()->isAnimationStopped());
    app.applicationWillEnterForeground();
    EXPECT_FALSE(cocos2d::Director::getInstance()->isAnimationStopped());
    EXPECT_EQ(global("ran"),
              "game:become_active game:resign_active writable:to_background game:to_foreground ");
}

TEST_F(LifecycleHooks, AMissingOrFailingScriptStillLeavesTheAnimationStep) {
    dir.write("src/framework/call/to_background.lua", "error('broken hook')");
    app.applicationDidEnterBackground();
    EXPECT_TRUE(cocos2d::Director::getInstance()->isAnimationStopped());
    app.applicationWillEnterForeground(); // no script at all
    EXPECT_FALSE(cocos2d::Director::getInstance()->isAnimationStopped());
}

} // namespace
