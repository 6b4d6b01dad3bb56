// The boundary between Lua 5.1 and C++ code: how a lua_CFunction written in C++ stays sound.
//
// Lua here is built as C, so lua_error, luaL_error, an argument check and a failed allocation leave a C
// function by a long jump. Any Lua call that allocates (pushing a string, creating a table or userdata,
// setting a field, converting a number to text, lua_next on a table a finalizer changed) can also run the
// collector, and with it a script's __gc finalizer, which may raise or may close and free anything the
// script can reach. Three rules follow for every C function that Lua calls:
//
//  1. No C++ object with a destructor is alive in any C++ frame while a Lua call that can raise runs.
//     State that must live across such calls goes into Lua-owned memory (pushOwned below): a long jump
//     leaves it to the collector, which destroys it.
//  2. No C++ exception reaches Lua's C frames: the function's body runs in guarded(), which turns an
//     exception into a Lua error (or an answer) after the handler has ended.
//  3. No raw pointer taken from a handle (a database, a statement, a message) is used after a Lua call
//     that can run a finalizer, unless the handle is pinned for the call: a pin is a small object in
//     Lua-owned memory (pushOwned) whose destructor unpins, so a release asked for while pinned waits
//     for the last pin, whether the call returns or a Lua error leaves it.
#pragma once

#include <lua.hpp>

#include <cstdio>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace luaboundary {

namespace detail {

template <class T> struct OwnedSlot {
    T* object; // null before construction and after destruction
    alignas(T) unsigned char storage[sizeof(T)];
};

template <class T> int collectOwned(lua_State* L) {
    auto* slot = static_cast<OwnedSlot<T>*>(lua_touserdata(L, 1));
    if (slot != nullptr && slot->object != nullptr) {
        T* object = slot->object;
        slot->object = nullptr;
        object->~T();
    }
    return 0;
}

// One metatable per owned type, under a light userdata key in the registry. __metatable hides it from
// getmetatable, so a script that reaches the userdata cannot call __gc early.
template <class T> void pushOwnedMetatable(lua_State* L) {
    static const char key = 0;
    void* const registryKey = const_cast<char*>(&key);
    lua_pushlightuserdata(L, registryKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, collectOwned<T>);
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pushlightuserdata(L, registryKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

inline void copyMessage(char (&to)[256], const char* from) {
    std::snprintf(to, sizeof to, "%s", from != nullptr ? from : "unknown error");
}

} // namespace detail

// Constructs a T inside a new full userdata, pushed on the stack, and returns it. The collector destroys
// the T when the userdata becomes garbage, so a Lua error that leaves the caller leaks nothing; on the
// normal path destroyOwned frees it at once. May raise a Lua error (before the T exists) or throw what
// T's constructor throws (the memory then goes to the collector, no destructor runs).
template <class T, class... Args> T& pushOwned(lua_State* L, Args&&... args) {
    using UserdataAlignment = LUAI_USER_ALIGNMENT_T;
    static_assert(alignof(T) <= alignof(UserdataAlignment),
                  "Lua aligns userdata for doubles and pointers only");
    detail::pushOwnedMetatable<T>(L);
    auto* slot = static_cast<detail::OwnedSlot<T>*>(lua_newuserdata(L, sizeof(detail::OwnedSlot<T>)));
    slot->object = nullptr;
    lua_pushvalue(L, -2);
    lua_setmetatable(L, -2);
    lua_remove(L, -2);
    T* object = new (slot->storage) T(std::forward<Args>(args)...);
    slot->object = object;
    return *object;
}

// Destroys the T of a userdata made by pushOwned<T> (at the stack index), now rather than at collection.
// Raises nothing; a second call does nothing.
template <class T> void destroyOwned(lua_State* L, int index) {
    auto* slot = static_cast<detail::OwnedSlot<T>*>(lua_touserdata(L, index));
    if (slot != nullptr && slot->object != nullptr) {
        T* object = slot->object;
        slot->object = nullptr;
        object->~T();
    }
}

// Runs body() (which returns the number of results, as a lua_CFunction does) and answers what it
// answers. A C++ exception thrown out of body is answered by onFailure(L, where, what), called after the
// handler has ended and the exception object is gone: for functions whose failure is an answer (no value,
// nil, false). onFailure itself must not throw; it may raise a Lua error.
template <class Body, class OnFailure>
int guarded(lua_State* L, const char* where, Body&& body, OnFailure&& onFailure) {
    static_assert(std::is_invocable_r_v<int, OnFailure, lua_State*, const char*, const char*>,
                  "onFailure(L, where, what) answers the number of results");
    char message[256];
    try {
        return body();
    } catch (const std::bad_alloc&) {
        detail::copyMessage(message, "not enough memory");
    } catch (const std::exception& e) {
        detail::copyMessage(message, e.what());
    } catch (...) {
        detail::copyMessage(message, "unknown C++ exception");
    }
    return onFailure(L, where, message);
}

// The usual failure: the Lua error "<where>: <what>".
inline int raiseFailure(lua_State* L, const char* where, const char* what) {
    return luaL_error(L, "%s: %s", where, what);
}

// Runs body() as above; a C++ exception becomes the Lua error "<where>: <what>".
template <class Body> int guarded(lua_State* L, const char* where, Body&& body) {
    return guarded(L, where, std::forward<Body>(body), raiseFailure);
}

} // namespace luaboundary
