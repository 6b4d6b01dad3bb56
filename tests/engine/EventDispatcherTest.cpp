// The event dispatcher: custom events by name to native listeners, and to Lua functions that scripts
// register by name (without the event's data).
#include "FinalizerTrap.h"
#include "LuaTestFixture.h"
#include "base/Director.h"
#include "simulator/AppEvent.h"

#include <string>
#include <vector>

namespace {

using cocos2d::EventCustom;
using cocos2d::EventDispatcher;
using cocos2d::EventListenerCustom;

class EventDispatcherTest : public testing::Test {
  protected:
    void TearDown() override { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }

    EventListenerCustom* listen(const std::string& name, int priority, const std::string& mark) {
        EventListenerCustom* listener =
            EventListenerCustom::create(name, [this, mark](EventCustom*) { calls.push_back(mark); });
        dispatcher.addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    EventDispatcher dispatcher;
    std::vector<std::string> calls;
};

TEST_F(EventDispatcherTest, ListenersOfTheNameRunByPriorityThenByRegistration) {
    listen("table", 5, "five");
    listen("table", -1, "minus one");
    listen("other", 0, "other");
    listen("table", 5, "five again");
    listen("table", 1, "one");
    dispatcher.dispatchCustomEvent("table");
    EXPECT_EQ(calls, (std::vector<std::string>{"minus one", "one", "five", "five again"}));
    calls.clear();
    dispatcher.dispatchCustomEvent("nobody");
    dispatcher.dispatchCustomEvent("Table"); // names are exact
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, ChangesDuringADispatchTakeEffectSafely) {
    EventListenerCustom* second = nullptr;
    EventListenerCustom* first = EventListenerCustom::create("seat", [&](EventCustom*) {
        calls.push_back("first");
        dispatcher.removeEventListener(second); // skipped in this dispatch, though already collected
        listen("seat", 0, "late");              // waits for the next event
    });
    dispatcher.addEventListenerWithFixedPriority(first, 1);
    second = listen("seat", 2, "second");
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); // the dispatcher keeps both alive
    dispatcher.dispatchCustomEvent("seat");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    dispatcher.removeEventListener(first);
    dispatcher.dispatchCustomEvent("seat");
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST_F(EventDispatcherTest, ARegisteredListenerIsRefusedASecondTimeAndReleasedOnRemoval) {
    bool destroyed = false;
    EventListenerCustom* listener = listen("x", 1, "x");
    listener->setOnDestroy([&] { destroyed = true; });
    dispatcher.addEventListenerWithFixedPriority(listener, 2);
    dispatcher.dispatchCustomEvent("x");
    EXPECT_EQ(calls.size(), 1u);
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(destroyed);
    dispatcher.removeEventListener(listener);
    EXPECT_TRUE(destroyed);
}

TEST_F(EventDispatcherTest, StopPropagationEndsTheDispatchAndUserDataArrives) {
    int value = 7;
    void* seen = nullptr;
    auto* stopper = EventListenerCustom::create("x", [&](EventCustom* event) {
        seen = event->getUserData();
        event->stopPropagation();
    });
    dispatcher.addEventListenerWithFixedPriority(stopper, 0);
    listen("x", 1, "after");
    dispatcher.dispatchCustomEvent("x", &value);
    EXPECT_EQ(seen, &value);
    EXPECT_TRUE(calls.empty());
}

// Scripts listen by name through the engine's Lua bindings.
class LuaEventTest : public enginetest::LuaEngineTest {
  protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(LuaEngine::getInstance());
        run("__G__ERROR_TRACKBACK__ = function(message) errors = (errors or '') .. tostring(message) end");
    }
    void TearDown() override {
        dispatcher()->removeAllEventListeners();
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        LuaEngineTest::TearDown();
    }
    EventDispatcher* dispatcher() { return cocos2d::Director::getInstance()->getEventDispatcher(); }
};

TEST_F(LuaEventTest, AScriptHearsTheEventsOfItsNameWithoutTheirData) {
    ASSERT_EQ(run(R"(
        heard = {}
        local dispatcher = cc.Director:getInstance():getEventDispatcher()
        local listener = cc.EventListenerCustom:create("APP.EVENT.DROP", function(event)
            heard[#heard + 1] = event:getEventName() .. "|" .. tostring(event.getDataString)
        end)
        dispatcher:addEventListenerWithFixedPriority(listener, 1)
        return 1)"),
              1);
    {
        AppEvent drop("APP.EVENT.DROP", kAppEventDropFiles);
        drop.setDataString("/tmp/secret.txt");
        dispatcher()->dispatchEvent(&drop);
        AppEvent menu("APP.EVENT", kAppEventMenuClicked);
        dispatcher()->dispatchEvent(&menu);
    }
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    dispatcher()->dispatchCustomEvent("APP.EVENT.DROP");
    EXPECT_EQ(run("return #heard"), 2);
    EXPECT_EQ(run("return heard[1] == 'APP.EVENT.DROP|nil' and heard[2] == heard[1]"), 1);
    EXPECT_EQ(global("errors"), "nil");
}

TEST_F(LuaEventTest, AFailingListenerIsReportedAndTheOthersStillRun) {
    ASSERT_EQ(run(R"(
        count = 0
        local dispatcher = cc.Director:getInstance():getEventDispatcher()
        dispatcher:addEventListenerWithFixedPriority(
            cc.EventListenerCustom:create("tick", function() error("listener failed") end), 1)
        dispatcher:addEventListenerWithFixedPriority(
            cc.EventListenerCustom:create("tick", function() count = count + 1 end), 2)
        return 1)"),
              1);
    dispatcher()->dispatchCustomEvent("tick");
    EXPECT_EQ(run("return count"), 1);
    EXPECT_NE(global("errors").find("listener failed"), std::string::npos);
}

// Handing an event to a script allocates (the event's userdata, the handler lookups), and any allocation
// can run a script's finalizer. One that raises there is reported; it must not end the process.
TEST_F(LuaEventTest, AFinalizerThatRaisesDuringADispatchIsReportedNotFatal) {
    testsupport::installFinalizerTrap(L);
    ASSERT_EQ(run(R"(
        count = 0
        cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(
            cc.EventListenerCustom:create("tick", function() count = count + 1 end), 1)
        return 1)"),
              1);
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    // Taken from the registry and called directly, so that disarming compiles nothing the trap could hit.
    lua_getglobal(L, "disarmFinalizer");
    const int disarm = luaL_ref(L, LUA_REGISTRYINDEX);
    int fired = 0;
    for (int skip = 0; skip < 200; ++skip) {
        run("armFinalizer(function() error('finalizer says no') end, " + std::to_string(skip) + ")");
        {
            enginetest::LogCapture log;
            lua_gc(L, LUA_GCRESTART, 0);
            dispatcher()->dispatchCustomEvent("tick");
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, disarm);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
        const bool didFire = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        if (!didFire) break;
        ++fired;
    }
    luaL_unref(L, LUA_REGISTRYINDEX, disarm);
    EXPECT_GE(fired, 3) << "the finalizer reached too few points of the dispatch";
    EXPECT_GE(run("return count"), 1);
    dispatcher()->dispatchCustomEvent("tick");
    EXPECT_GE(run("return count"), 2);
}

TEST_F(LuaEventTest, AScriptRemovesItsListenerAndItsFunctionIsReleased) {
    ASSERT_EQ(run(R"(
        count = 0
        local dispatcher = cc.Director:getInstance():getEventDispatcher()
        listener = cc.EventListenerCustom:create("tick", function() count = count + 1 end)
        dispatcher:addEventListenerWithFixedPriority(listener, 1)
        return 1)"),
              1);
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    dispatcher()->dispatchCustomEvent("tick");
    EXPECT_EQ(run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener) return 1"),
              1);
    dispatcher()->dispatchCustomEvent("tick");
    EXPECT_EQ(run("return count"), 1);
    // The listener died with its removal: its userdata no longer reaches a native object.
    EXPECT_EQ(run("return pcall(cc.Director:getInstance():getEventDispatcher().removeEventListener, "
                  "cc.Director:getInstance():getEventDispatcher(), listener) and 1 or 2"),
              2);
}

TEST_F(LuaEventTest, WrongArgumentsRaiseLuaErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"cc.EventListenerCustom:create('x')", "wrong number of arguments: 1, was expecting 2"},
        {"cc.EventListenerCustom:create(1, function() end)", "invalid arguments"},
        {"cc.EventListenerCustom:create('x', 'not a function')", "invalid arguments"},
        {"cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority({}, 1)",
         "invalid arguments"},
        {"cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority("
         "cc.EventListenerCustom:create('x', print), 'high')",
         "invalid arguments"},
        {"cc.Director.getEventDispatcher({})", "'lua_cocos2dx_Director_getEventDispatcher'"},
    };
    for (const auto& [code, message] : cases) {
        run(std::string("ok, message = pcall(function() ") + code + " end)");
        EXPECT_EQ(global("ok"), "false") << code;
        EXPECT_NE(global("message").find(message), std::string::npos) << code << ": " << global("message");
    }
}

} // namespace
