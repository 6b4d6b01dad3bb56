// A finalizer that runs at a chosen point inside a C function, for testing what a script's __gc can do
// to a native call: every Lua allocation can run the collector and with it a finalizer.
//
// Installed into a Lua state, it gives scripts three globals:
//   armFinalizer(action [, skip])  stops the collector and plants a finalizer; from the next
//       collectgarbage("restart") on, every collector check is a full cycle, and the (skip+1)-th of them
//       runs action() from a __gc. Restart the collector just before the call under test.
//   disarmFinalizer()              removes the trap if it has not fired; answers whether it fired.
//   finalizerFired()               whether the trap has fired.
// Looping skip = 0, 1, 2, ... until the call finishes without the trap firing reaches every allocation
// point of the call.
#pragma once

#include <lua.hpp>

#include <stdexcept>
#include <string>

namespace testsupport {

inline constexpr const char* finalizerTrapLua = R"lua(
local state = { armed = false, fired = false, remaining = 0, action = nil }

local function restoreCollector()
    collectgarbage("setpause", 200)
    collectgarbage("setstepmul", 200)
end

local function plant()
    local proxy = newproxy(true)
    getmetatable(proxy).__gc = function()
        if not state.armed then return end
        if state.remaining > 0 then
            state.remaining = state.remaining - 1
            plant()
            return
        end
        state.armed = false
        state.fired = true
        restoreCollector()
        state.action()
    end
end

function armFinalizer(action, skip)
    collectgarbage("collect")
    collectgarbage("stop")
    state.armed, state.fired, state.remaining, state.action = true, false, skip or 0, action
    plant()
    -- A pause of 0 makes every check a new cycle; a step multiplier of 0 makes a step a whole cycle.
    collectgarbage("setpause", 0)
    collectgarbage("setstepmul", 0)
end

function disarmFinalizer()
    local fired = state.fired
    state.armed = false
    restoreCollector()
    collectgarbage("restart")
    collectgarbage("collect")
    return fired
end

function finalizerFired() return state.fired end
)lua";

inline void installFinalizerTrap(lua_State* L) {
    if (luaL_loadbuffer(L, finalizerTrapLua, std::char_traits<char>::length(finalizerTrapLua),
                        "=finalizer trap") != 0 ||
        lua_pcall(L, 0, 0, 0) != 0) {
        const std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw std::runtime_error("finalizer trap: " + message);
    }
}

} // namespace testsupport
