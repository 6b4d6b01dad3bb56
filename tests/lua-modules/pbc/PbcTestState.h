// A Lua state for the "protobuf.c" tests: the module as `c`, an environment `env` holding the types of
// fixtures/pbc and fixtures/hand.proto, the fixture bytes as globals, the finalizer trap, and
// `lightuserdata(n)`, which makes the light userdata whose value is n (scripts cannot).
#pragma once

#include "FinalizerTrap.h"
#include "LuaTestState.h"

#include <cstdint>

inline std::string readPbcFixture(const char* name) {
    std::ifstream in(std::string(PBC_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class PbcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lua_State* L = lua.get();
        lua_register(L, "lightuserdata", [](lua_State* L) {
            lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(luaL_checknumber(L, 1))));
            return 1;
        });
        testsupport::installFinalizerTrap(L);
        lua.setString("types", readPbcFixture("types.pb"));
        lua.setString("scalars", readPbcFixture("scalars.bin"));
        lua.setString("patternBytes", readPbcFixture("pattern.bin"));
        lua.setString("hand", readFixture("hand.pb"));
        lua.setString("handAlone", readFixture("hand-alone.pb"));
        ASSERT_EQ(lua.run(R"lua(
            c = require 'protobuf.c'
            env = c._env_new()
            c._env_register(env, types)
            c._env_register(env, hand)
        )lua"),
                  "");
    }

    // A global string of the Lua state.
    std::string global(const char* name) {
        lua_getglobal(lua.get(), name);
        size_t length = 0;
        const char* text = lua_tolstring(lua.get(), -1, &length);
        std::string value = text ? std::string(text, length) : std::string();
        lua_pop(lua.get(), 1);
        return value;
    }

    LuaTestState lua;
};
