// What a script can do to the engine's loaders (require and zip packages of scripts): a finalizer that
// raises or collects in the middle of a load, a named pipe where a file is expected, a package entry far
// larger than any script. Under the sanitizers a leak shows as a LeakSanitizer report at the end.
#include "FinalizerTrap.h"
#include "LuaTestFixture.h"
#include "lua/EngineBindings.h"

#include <string>

namespace {

using enginetest::LogCapture;
using enginetest::NamedPipe;
using enginetest::writeZip;

class LoaderBoundaryTest : public enginetest::LuaEngineTest {
  protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        register_all_quick_manual(L);
        testsupport::installFinalizerTrap(L);
    }
    // Runs the chunk; its error message, or "" when it ran.
    std::string check(const std::string& code) {
        std::string error;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            error = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        return error;
    }
};

// The trap loop of the finalizer tests: for each action, arms the finalizer at every allocation point of
// `call` in turn; `verdict(ok, result, fired)` asserts what the call may answer then.
const char* trapLoop = R"(
    local function trapEveryPoint(call, verdict)
        for _, action in ipairs({ 'error', 'collect' }) do
            local fired = 0
            for skip = 0, 2000 do
                local finalizer = action == 'error' and function() error('finalizer says no') end
                                  or function() collectgarbage() end
                armFinalizer(finalizer, skip)
                collectgarbage('restart')
                local ok, result = call()
                local didFire = disarmFinalizer()
                verdict(ok, result, didFire and action)
                if not didFire then break end
                fired = fired + 1
            end
            assert(fired >= 5, action .. ': the finalizer reached only ' .. fired .. ' points')
        end
        collectgarbage()
    end
)";

TEST_F(LoaderBoundaryTest, AFinalizerThatRaisesOrCollectsDuringAPackageLoadLeaksNothing) {
    writeZip(dir.path() + "package.zip", {{"app/", ""},
                                          {"app/table_state_with_a_long_name.lua", "return 'table'"},
                                          {"app/rules_of_the_game_that_we_play.lua", "return 'rules'"},
                                          {"main.lua", "return 'main'"}});
    EXPECT_EQ(check(std::string(trapLoop) + R"(
        local path = ...
        trapEveryPoint(function() return pcall(cc.LuaLoadChunksFromZIP, ')" +
                    dir.path() + R"(package.zip') end,
            function(ok, result, fired)
                if fired == 'error' then
                    -- Raised through the call, or met inside a protected load, which then fails.
                    assert((not ok and result:find('finalizer says no')) or (ok and result == false),
                           tostring(result))
                else
                    assert(ok and result == true, tostring(result))
                end
            end)
        assert(package.preload['app.rules_of_the_game_that_we_play']() == 'rules')
        package.preload['app.table_state_with_a_long_name'] = nil
        package.preload['app.rules_of_the_game_that_we_play'] = nil
        package.preload['main'] = nil
    )"),
              "");
}

TEST_F(LoaderBoundaryTest, AFinalizerThatRaisesOrCollectsDuringARequireLeaksNothing) {
    cocos2d::FileUtils::getInstance()->addSearchPath("src");
    dir.write("src/models/table_state_with_a_long_name.lua", "return { seats = 9 }");
    EXPECT_EQ(check(std::string(trapLoop) + R"(
        local found = 'models.table_state_with_a_long_name'
        trapEveryPoint(function()
                package.loaded[found] = nil
                return pcall(require, found)
            end,
            function(ok, result, fired)
                if fired == 'error' then
                    assert(not ok and result:find('finalizer says no'), tostring(result))
                else
                    assert(ok and result.seats == 9, tostring(result))
                end
            end)
        -- A module nobody has goes through every searcher, the guard in front of Lua's own included.
        trapEveryPoint(function() return pcall(require, 'models.nowhere_to_be_found_at_all') end,
            function(ok, result, fired)
                assert(not ok, 'found a module that does not exist')
                if fired == 'error' then
                    assert(result:find('finalizer says no') or result:find('not found'), result)
                else
                    assert(result:find('not found'), result)
                end
            end)
        package.loaded[found] = nil
    )"),
              "");
}

// Lua's own file searchers open the first file they find along package.path and package.cpath as it
// stands; the loaders must refuse a named pipe there, and a pipe given as a package, without waiting.
TEST_F(LoaderBoundaryTest, NamedPipesAreRefusedWithoutWaitingForAWriter) {
    NamedPipe module(dir.path() + "piped_module.lua");
    NamedPipe library(dir.path() + "piped_library.so");
    NamedPipe package(dir.path() + "piped_package.zip");
    EXPECT_EQ(check("local path, cpath = package.path, package.cpath\n"
                    "package.path = '" +
                    dir.path() + "?.lua'\n" + "package.cpath = '" + dir.path() + R"(?.so'
        local okModule, moduleError = pcall(require, 'piped_module')
        local okLibrary, libraryError = pcall(require, 'piped_library')
        package.path, package.cpath = path, cpath
        assert(not okModule and moduleError:find('not a regular file'), tostring(moduleError))
        assert(not okLibrary and libraryError:find('not a regular file'), tostring(libraryError))
    )"),
              "");
    {
        LogCapture log;
        EXPECT_EQ(check("assert(cc.LuaLoadChunksFromZIP('" + package.path() + "') == false)"), "");
        EXPECT_NE(log.text().find("not a regular file"), std::string::npos);
    }
    EXPECT_FALSE(module.waitedOn());
    EXPECT_FALSE(library.waitedOn());
    EXPECT_FALSE(package.waitedOn());
}

// An entry is inflated in memory whole before it is loaded: one larger than the build setting allows is
// refused before that, with a log line, and the others still load.
TEST_F(LoaderBoundaryTest, APackageEntryBeyondTheLimitIsRefusedAndTheOthersLoad) {
    const std::size_t limit = HOST_SCRIPT_PACKAGE_ENTRY_LIMIT;
    if (limit > (std::size_t{256} << 20))
        GTEST_SKIP() << "the limit is set too high to build an entry above it";
    std::string huge = "return 1 --";
    huge.resize(limit + 1, ' ');
    writeZip(dir.path() + "bomb.zip", {{"small.lua", "return 'small'"}, {"huge.lua", huge}});
    LogCapture log;
    EXPECT_EQ(check("assert(cc.LuaLoadChunksFromZIP('" + dir.path() +
                    "bomb.zip') == false)\n"
                    "assert(package.preload['huge'] == nil)\n"
                    "assert(package.preload['small']() == 'small')\n"
                    "package.preload['small'] = nil"),
              "");
    const std::string text = log.text();
    EXPECT_NE(text.find("huge.lua"), std::string::npos) << text;
    EXPECT_NE(text.find("larger than the " + std::to_string(limit)), std::string::npos) << text;
}

} // namespace
