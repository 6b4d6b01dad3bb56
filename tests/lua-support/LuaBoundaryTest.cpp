// The Lua boundary helpers: exceptions become Lua errors or answers, Lua-owned C++ state is destroyed on
// every path, and a finalizer that raises in the middle of a call leaks nothing.
#include "LuaBoundary.h"
#include "FinalizerTrap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// SetUp zeroes this count and TearDown expects it to be 0 again after lua_close, so a Tracked
// whose destructor never ran shows up as a nonzero count.
int liveObjects = 0;

struct Tracked {
    // The vector makes each object own heap memory, so a skipped destructor also leaves memory
    // behind.
    std::vector<int> payload = std::vector<int>(1000, 7);
    Tracked() { ++liveObjects; }
    ~Tracked() { --liveObjects; }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
};

// guarded turns each thrown kind into a Lua error prefixed with "throwing: ". It maps bad_alloc to
// "not enough memory" and a non-standard exception (the int 42) to "unknown C++ exception".
int throwing(lua_State* L) {
    const std::string kind = luaL_checkstring(L, 1);
    return luaboundary::guarded(L, "throwing", [&]() -> int {
        if (kind == "runtime") throw std::runtime_error("boom");
        if (kind == "memory") throw std::bad_alloc();
        if (kind == "other") throw 42;
        lua_pushstring(L, "fine");
        return 1;
    });
}

// The fourth argument answers the exception instead of raising. It receives the name and the
// exception text, and its return count becomes the call's result, here nil and "answered failed:
// no answer".
int throwingAnswered(lua_State* L) {
    return luaboundary::guarded(
        L, "answered", []() -> int { throw std::runtime_error("no answer"); },
        [](lua_State* L, const char* where, const char* what) {
            lua_pushnil(L);
            lua_pushfstring(L, "%s failed: %s", where, what);
            return 2;
        });
}

// Keeps a Tracked in Lua memory, then makes `count` allocations; raises when asked to.
int holdAndAllocate(lua_State* L) {
    const int count = static_cast<int>(luaL_checkinteger(L, 1));
    const bool raise = lua_toboolean(L, 2);
    return luaboundary::guarded(L, "holdAndAllocate", [&]() -> int {
        // The Tracked lives inside a Lua userdata, so it is destroyed when that userdata is
        // collected if the function raises before it is destroyed explicitly.
        luaboundary::pushOwned<Tracked>(L);
        const int owned = lua_gettop(L);
        // Each iteration builds a new string, and every such allocation is a point where the
        // collector, and so the finalizer trap, can run.
        for (int i = 0; i < count; ++i) {
            lua_pushfstring(L, "allocation %d", i);
            lua_pop(L, 1);
        }
        // luaL_error leaves the function without reaching destroyOwned, so the Tracked stays alive
        // until a full collection.
        if (raise) return luaL_error(L, "raised with the state alive");
        // On the normal path the object is destroyed at once, which is why liveObjects is 0
        // straight after a successful call.
        luaboundary::destroyOwned<Tracked>(L, owned);
        lua_pushinteger(L, count);
        return 1;
    });
}

// Hands the owned userdata to the script (to see that its metatable stays hidden).
int leakOwned(lua_State* L) {
    luaboundary::pushOwned<Tracked>(L);
    return 1;
}

class LuaBoundaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        liveObjects = 0;
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_register(L, "throwing", throwing);
        lua_register(L, "throwingAnswered", throwingAnswered);
        lua_register(L, "holdAndAllocate", holdAndAllocate);
        lua_register(L, "leakOwned", leakOwned);
        testsupport::installFinalizerTrap(L);
    }
    void TearDown() override {
        // lua_close finalizes every remaining userdata, so any Tracked still held by Lua is
        // counted down before the check.
        lua_close(L);
        EXPECT_EQ(liveObjects, 0);
    }

    std::string run(const std::string& code) {
        std::string error;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            error = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        return error;
    }

    lua_State* L = nullptr;
};

TEST_F(LuaBoundaryTest, ExceptionsBecomeLuaErrors) {
    const struct {
        const char* kind;
        const char* message;
    } cases[] = {
        {"runtime", "throwing: boom"},
        {"memory", "throwing: not enough memory"},
        {"other", "throwing: unknown C++ exception"},
    };
    // The test checks that the message contains the expected text, not that it matches exactly.
    for (const auto& c : cases) {
        const std::string error = run(std::string("throwing('") + c.kind + "')");
        EXPECT_NE(error.find(c.message), std::string::npos) << c.kind << ": " << error;
    }
    EXPECT_EQ(run("assert(throwing('none') == 'fine')"), "");
}

TEST_F(LuaBoundaryTest, AnExceptionCanBeAnswered) {
    EXPECT_EQ(
        run("local v, m = throwingAnswered() assert(v == nil and m == 'answered failed: no answer', m)"), "");
}

TEST_F(LuaBoundaryTest, OwnedStateIsDestroyedOnEveryPath) {
    EXPECT_EQ(run("assert(holdAndAllocate(3, false) == 3)"), "");
    EXPECT_EQ(liveObjects, 0);
    EXPECT_NE(run("holdAndAllocate(3, true)").find("raised with the state alive"), std::string::npos);
    EXPECT_EQ(liveObjects, 1); // until the collector takes it
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(liveObjects, 0);
}

TEST_F(LuaBoundaryTest, OwnedStateHidesItsMetatable) {
    // getmetatable returns false, which is the owned metatable's `__metatable` field in place of
    // the table itself. Dropping the only reference and collecting must still destroy the Tracked.
    EXPECT_EQ(run("local u = leakOwned() assert(getmetatable(u) == false) u = nil collectgarbage()"), "");
    EXPECT_EQ(liveObjects, 0);
}

// The trap reaches each allocation of the call in turn; a finalizer that raises there leaves nothing
// alive once the collector has run.
TEST_F(LuaBoundaryTest, AFinalizerRaisingAtAnyAllocationLeaksNothing) {
    // Each round arms a raising finalizer one allocation further into holdAndAllocate. A round
    // where the trap no longer fires means the call finished before reaching that point, and it
    // must then succeed normally. Every round that fires must fail with the finalizer's message.
    const std::string error = run(R"(
        local fired = 0
        for skip = 0, 100 do
            armFinalizer(function() error('finalizer says no') end, skip)
            collectgarbage('restart')
            local ok, message = pcall(holdAndAllocate, 5, false)
            local didFire = disarmFinalizer()
            if not didFire then
                assert(ok and message == 5, tostring(message))
                break
            end
            assert(not ok and message:find('finalizer says no'), tostring(message))
            fired = fired + 1
        end
        assert(fired >= 6, 'the trap fired at ' .. fired .. ' points only')
    )");
    EXPECT_EQ(error, "");
    // The Tracked objects left by the rounds that fired are destroyed only when their userdata are
    // collected.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(liveObjects, 0);
}

} // namespace
