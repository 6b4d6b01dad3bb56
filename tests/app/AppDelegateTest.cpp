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

// A client.lua that guards the globals against unknown names (the "strict" idiom): reading client_num
// must neither raise through the guard nor take what the guard makes up.
TEST_F(GameWindowLimitScript, AStrictGlobalTableIsReadRaw) {
    const std::string strict = R"(
        function __G__ERROR_TRACKBACK__(message) print(message) end
        setmetatable(_G, {
            __index = function(_, name)
                if name == "client_num" and made_up then return "vanto" end
                error("undeclared global " .. tostring(name), 2)
            end,
            __newindex = function(_, name) error("assignment to undeclared global " .. tostring(name), 2) end,
        }))";
    const std::pair<std::string, int> cases[] = {
        {strict, 1},
        {"made_up = true " + strict, 1},
        {"client_num = 'vanto' " + strict, 2},
        {"client_num = 10 " + strict, 1},
        {"client_num = 'a code word far longer than any in the table' " + strict, 1},
    };
    for (const auto& [script, limit] : cases) {
        EXPECT_EQ(limitFor(script), limit) << script;
        run("setmetatable(_G, nil) made_up = nil");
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
