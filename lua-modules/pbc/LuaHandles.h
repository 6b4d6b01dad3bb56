// The Lua side of "protobuf.c": its handles, how a call reaches what a handle holds, and how it fails.
//
// Handles (environment, reader, writer, pattern) are full userdata holding a shared reference. Deleting
// or collecting a handle empties it; it is never destroyed, since a finalizer or a gc object may still
// reach it, and using an empty handle is a Lua error. A sub-message handle shares its root's ownership,
// and every message and pattern keeps its environment's types alive.
//
// Lua boundary (see LuaBoundary.h): a function converts all its arguments first, since converting a
// number to text may run a script's finalizer, and only then reads its handles. Where Lua allocates
// again while the function still uses what a handle holds (pushing a string that lives in the
// environment, calling a callback), the function pins it: a Lua-owned copy of the reference, taken
// after the pin's own allocation. Failures are C++ exceptions turned into Lua errors by protect().
#pragma once

#include "LuaBoundary.h"
#include "Pattern.h"
#include "ProtoEnvironment.h"

#include <google/protobuf/message.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace pbc::lua {

inline constexpr const char* envMeta = "protobuf.c.env";
inline constexpr const char* readerMeta = "protobuf.c.rmessage";
inline constexpr const char* writerMeta = "protobuf.c.wmessage";
inline constexpr const char* patternMeta = "protobuf.c.pattern";
inline constexpr const char* gcMeta = "protobuf.c.gc";

struct EnvHandle {
    std::shared_ptr<Environment> env;
    const auto& held() const { return env; }
};
struct ReaderHandle {
    std::shared_ptr<const google::protobuf::Message> message;
    const auto& held() const { return message; }
};
struct WriterHandle {
    std::shared_ptr<google::protobuf::Message> message;
    int depth = 0; // of its message below the root's (see maxMessageDepth)
    const auto& held() const { return message; }
};
struct PatternHandle {
    std::shared_ptr<const Pattern> pattern;
    const auto& held() const { return pattern; }
};

// Runs a function's body; an exception becomes a Lua error whose message is the exception's text.
template <class Body> int protect(lua_State* L, Body&& body) {
    return luaboundary::guarded(
        L, "protobuf.c", std::forward<Body>(body),
        [](lua_State* L, const char*, const char* what) { return luaL_error(L, "%s", what); });
}

[[noreturn]] inline void fail(const std::string& message) {
    throw std::runtime_error(message);
}

// Pushes a new, empty handle.
template <class H> H* newHandle(lua_State* L, const char* meta) {
    void* block = lua_newuserdata(L, sizeof(H));
    H* handle = new (block) H();
    luaL_getmetatable(L, meta);
    lua_setmetatable(L, -2);
    return handle;
}

// The handle at a stack index, of the kind `meta` names; a Lua error otherwise. Allocates nothing
// unless it raises.
template <class H> H* toHandle(lua_State* L, int index, const char* meta) {
    if (lua_isnoneornil(L, index)) luaL_error(L, "userdata %d is nil", index);
    return static_cast<H*>(luaL_checkudata(L, index, meta));
}

// The handle at a stack index if it is of that kind, else null.
template <class H> H* testHandle(lua_State* L, int index, const char* meta) {
    void* block = lua_touserdata(L, index);
    if (!block || lua_islightuserdata(L, index) || !lua_getmetatable(L, index)) return nullptr;
    luaL_getmetatable(L, meta);
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same ? static_cast<H*>(block) : nullptr;
}

// What a handle holds, or an exception when it has been deleted.
Environment& live(EnvHandle* handle);
const google::protobuf::Message& live(ReaderHandle* handle);
google::protobuf::Message& live(WriterHandle* handle);
const Pattern& live(PatternHandle* handle);

// Pushes a pin of what the handle holds (see above) and returns it.
template <class H> auto pin(lua_State* L, H* handle) -> const decltype(handle->held())& {
    auto& owned = luaboundary::pushOwned<std::remove_cvref_t<decltype(handle->held())>>(L);
    owned = handle->held();   // read after the allocation above, which may have run a finalizer
    if (!owned) live(handle); // raises the handle's error
    return owned;
}

// A string argument (a number is converted in place, as luaL_checklstring does).
std::string_view stringArgument(lua_State* L, int index);

} // namespace pbc::lua
