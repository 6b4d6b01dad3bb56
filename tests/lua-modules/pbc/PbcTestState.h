// A Lua state for the "protobuf.c" tests: the module as `c`, an environment `env` holding the types of
// fixtures/pbc (types, proto3 and options) and fixtures/hand.proto, the fixture bytes as globals, the
// finalizer trap, and `lightuserdata(n)`, which makes the light userdata whose value is n (scripts
// cannot).
#pragma once

#include "FinalizerTrap.h"
#include "LuaTestState.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

inline std::string readPbcFixture(const char* name) {
    std::ifstream in(std::string(PBC_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// protoc's reading of the bytes as a message of fixtures/pbc/types.proto, in its text format.
inline std::string protocDecode(const std::string& type, const std::string& bytes) {
    const std::string path = testing::TempDir() + "pbc-" + std::to_string(getpid()) + "-" + type + ".bin";
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string command = std::string(PROTOC_PROGRAM) + " -I" PBC_FIXTURE_SOURCES " --decode=" + type +
                                " " PBC_FIXTURE_SOURCES "/types.proto < " + path + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        if (pclose(pipe) != 0) out = "protoc failed: " + out;
    }
    std::filesystem::remove(path);
    return out;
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
        lua.setString("optionsBytes", readPbcFixture("options.bin"));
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
