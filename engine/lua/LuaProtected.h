// Lua calls that native code makes outside any running script. There a Lua error has no protected call
// to return to, and Lua ends the process ("unprotected error in call to Lua API"). Such errors come from
// what scripts do: a metatable on _G that refuses unknown names (the "strict" idiom), a __gc finalizer
// that raises when an allocation runs the collector. So native code runs these calls through here.
#pragma once

#include <lua.hpp>

namespace luaprotected {

enum class Failure { Logged, Quiet };

// Runs body under lua_cpcall with the argument as a light userdata at index 1; false, with the error
// logged as "[LUA ERROR] <what>: <message>", when it raised. Leaves the stack as it found it.
bool run(lua_State* L, lua_CFunction body, void* argument, const char* what);

// Inside a body: pops the value on top to hand it out of the protected call.
void keepResult(lua_State* L);
// After a run that succeeded: pushes the value the body kept (nil when it kept none). Raises nothing.
void takeResult(lua_State* L);

// Pushes the global's value as lua_getglobal would (its metatable runs); when reading it raises, nil,
// the error logged unless Quiet. Raises nothing.
void pushGlobal(lua_State* L, const char* name, Failure failure);

} // namespace luaprotected
