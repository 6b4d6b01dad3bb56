#include "lua/EventBindings.h"

#include "base/Director.h"
#include "lua/LuaBasicConversions.h"
#include "lua/LuaProtected.h"
#include "lua/LuaStack.h"
#include "lua/tolua_fix.h"

#include <cstdio>
#include <string>
#include <typeinfo>

using cocos2d::Director;
using cocos2d::EventCustom;
using cocos2d::EventDispatcher;
using cocos2d::EventListener;
using cocos2d::EventListenerCustom;

namespace {

// Lua errors leave these functions by longjmp: they are raised before any C++ object with a destructor
// is alive in the frame.

void pushObject(lua_State* L, cocos2d::Ref* object, const char* type) {
    toluafix_pushusertype_ccobject(L, static_cast<int>(object->_ID), &object->_luaID, object, type);
}

int wrongArgumentCount(lua_State* L, const char* name, int count, int expected) {
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n ", name, count, expected);
}

// The native object of the userdata at index 1, or a Lua error.
void* self(lua_State* L, const char* type, const char* function) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, type, 0, &error)) {
        char message[160];
        std::snprintf(message, sizeof message, "#ferror in function '%s'", function);
        tolua_error(L, message, &error);
        return nullptr;
    }
    void* object = tolua_tousertype(L, 1, nullptr);
    if (object == nullptr) {
        luaL_error(L, "invalid 'cobj' in function '%s'", function);
        return nullptr;
    }
    return object;
}

int directorGetInstance(lua_State* L) {
    const int count = lua_gettop(L) - 1;
    if (count != 0) return wrongArgumentCount(L, "cc.Director:getInstance", count, 0);
    pushObject(L, Director::getInstance(), "cc.Director");
    return 1;
}

int directorGetEventDispatcher(lua_State* L) {
    auto* director =
        static_cast<Director*>(self(L, "cc.Director", "lua_cocos2dx_Director_getEventDispatcher"));
    const int count = lua_gettop(L) - 1;
    if (count != 0) return wrongArgumentCount(L, "cc.Director:getEventDispatcher", count, 0);
    pushObject(L, director->getEventDispatcher(), "cc.EventDispatcher");
    return 1;
}

EventListener* listenerArgument(lua_State* L, const char* function) {
    tolua_Error error;
    if (!tolua_isusertype(L, 2, "cc.EventListener", 0, &error)) {
        luaL_error(L, "invalid arguments in function '%s'", function);
        return nullptr;
    }
    auto* listener = static_cast<EventListener*>(tolua_tousertype(L, 2, nullptr));
    if (listener == nullptr) luaL_error(L, "invalid arguments in function '%s'", function);
    return listener;
}

int dispatcherAddEventListenerWithFixedPriority(lua_State* L) {
    constexpr const char* function = "lua_cocos2dx_EventDispatcher_addEventListenerWithFixedPriority";
    auto* dispatcher = static_cast<EventDispatcher*>(self(L, "cc.EventDispatcher", function));
    const int count = lua_gettop(L) - 1;
    if (count != 2)
        return wrongArgumentCount(L, "cc.EventDispatcher:addEventListenerWithFixedPriority", count, 2);
    EventListener* listener = listenerArgument(L, function);
    int priority = 0;
    if (!luaval_to_int32(L, 3, &priority, function))
        return luaL_error(L, "invalid arguments in function '%s'", function);
    dispatcher->addEventListenerWithFixedPriority(listener, priority);
    return 0;
}

int dispatcherRemoveEventListener(lua_State* L) {
    constexpr const char* function = "lua_cocos2dx_EventDispatcher_removeEventListener";
    auto* dispatcher = static_cast<EventDispatcher*>(self(L, "cc.EventDispatcher", function));
    const int count = lua_gettop(L) - 1;
    if (count != 1) return wrongArgumentCount(L, "cc.EventDispatcher:removeEventListener", count, 1);
    dispatcher->removeEventListener(listenerArgument(L, function));
    return 0;
}

struct ListenerCall {
    LuaStack* stack;
    int handler;
    EventCustom* event;
};

int callListenerProtected(lua_State* L) {
    const auto* call = static_cast<const ListenerCall*>(lua_touserdata(L, 1));
    call->stack->pushObject(call->event, "cc.EventCustom");
    call->stack->executeFunctionByHandler(call->handler, 1);
    return 0;
}

// Hands the event to the Lua function kept under handler. The event is pushed as a plain custom event,
// so the function can ask for its name and nothing more. Pushing it allocates, which can run a script's
// finalizer, so the whole call runs protected.
void callLuaListener(LuaStack* stack, int handler, EventCustom* event) {
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    ListenerCall call{stack, handler, event};
    luaprotected::run(L, callListenerProtected, &call, "a listener of an engine event");
    lua_settop(L, top);
}

int listenerCustomCreate(lua_State* L) {
    constexpr const char* function = "lua_cocos2dx_EventListenerCustom_create";
    const int count = lua_gettop(L) - 1;
    if (count != 2) return wrongArgumentCount(L, "cc.EventListenerCustom:create", count, 2);
    if (lua_type(L, 2) != LUA_TSTRING || !lua_isfunction(L, 3)) {
        return luaL_error(L, "invalid arguments in function '%s'", function);
    }
    LuaStack* stack = LuaStack::fromState(L);
    if (stack == nullptr) return luaL_error(L, "no engine Lua stack owns this state in '%s'", function);
    std::size_t length = 0;
    const char* name = lua_tolstring(L, 2, &length);
    const int handler = toluafix_ref_function(L, 3, 0);
    EventListenerCustom* listener = nullptr;
    {
        const std::string eventName(name, length);
        listener = EventListenerCustom::create(
            eventName, [stack, handler](EventCustom* event) { callLuaListener(stack, handler, event); });
        // The stack stays open while a listener of its scripts lives.
        stack->retain();
        listener->setOnDestroy([stack, handler] {
            stack->removeScriptHandler(handler);
            stack->release();
        });
    }
    pushObject(L, listener, "cc.EventListenerCustom");
    return 1;
}

int eventCustomGetEventName(lua_State* L) {
    auto* event =
        static_cast<EventCustom*>(self(L, "cc.EventCustom", "lua_cocos2dx_EventCustom_getEventName"));
    const int count = lua_gettop(L) - 1;
    if (count != 0) return wrongArgumentCount(L, "cc.EventCustom:getEventName", count, 0);
    const std::string& name = event->getEventName();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

void registerClass(lua_State* L, const char* name, const char* type, const char* base) {
    tolua_usertype(L, type);
    tolua_cclass(L, name, type, base, nullptr);
    g_typeCast[name] = type;
}

} // namespace

int register_all_cocos2dx_events(lua_State* L) {
    registerClass(L, "Director", "cc.Director", "cc.Ref");
    tolua_beginmodule(L, "Director");
    tolua_function(L, "getInstance", directorGetInstance);
    tolua_function(L, "getEventDispatcher", directorGetEventDispatcher);
    tolua_endmodule(L);

    registerClass(L, "EventDispatcher", "cc.EventDispatcher", "cc.Ref");
    tolua_beginmodule(L, "EventDispatcher");
    tolua_function(L, "addEventListenerWithFixedPriority", dispatcherAddEventListenerWithFixedPriority);
    tolua_function(L, "removeEventListener", dispatcherRemoveEventListener);
    tolua_endmodule(L);

    registerClass(L, "EventListener", "cc.EventListener", "cc.Ref");
    registerClass(L, "EventListenerCustom", "cc.EventListenerCustom", "cc.EventListener");
    tolua_beginmodule(L, "EventListenerCustom");
    tolua_function(L, "create", listenerCustomCreate);
    tolua_endmodule(L);

    registerClass(L, "Event", "cc.Event", "cc.Ref");
    registerClass(L, "EventCustom", "cc.EventCustom", "cc.Event");
    tolua_beginmodule(L, "EventCustom");
    tolua_function(L, "getEventName", eventCustomGetEventName);
    tolua_endmodule(L);

    g_luaType[typeid(Director).name()] = "cc.Director";
    g_luaType[typeid(EventDispatcher).name()] = "cc.EventDispatcher";
    g_luaType[typeid(EventListenerCustom).name()] = "cc.EventListenerCustom";
    g_luaType[typeid(EventCustom).name()] = "cc.EventCustom";
    return 1;
}
