// Registering descriptor sets with "protobuf.c": `_env_register` of a chain of small files, each
// importing the one before, listed in dependency order and in the reverse order, timed by the number of
// files. Each iteration registers into a new environment (made outside the timing).
#include <benchmark/benchmark.h>

#include "ChainedFileSet.h"
#include "LuaModules.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

void registerChain(benchmark::State& state, bool reversed) {
    const std::string set = chainedFileSet(int(state.range(0)), reversed);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushcfunction(L, luaopen_protobuf_c);
    lua_call(L, 0, 1);
    const int module = lua_gettop(L);
    for (auto _ : state) {
        state.PauseTiming();
        lua_getfield(L, module, "_env_new");
        lua_call(L, 0, 1);
        const int env = lua_gettop(L);
        lua_getfield(L, module, "_env_register");
        lua_pushvalue(L, env);
        lua_pushlstring(L, set.data(), set.size());
        state.ResumeTiming();
        if (lua_pcall(L, 2, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        state.PauseTiming();
        lua_pop(L, 1);
        lua_gc(L, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    lua_close(L);
}

void inOrder(benchmark::State& state) {
    registerChain(state, false);
}

void reversed(benchmark::State& state) {
    registerChain(state, true);
}

} // namespace

BENCHMARK(inOrder)->DenseRange(2000, 16000, 2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(reversed)->DenseRange(2000, 16000, 2000)->Unit(benchmark::kMillisecond)->Complexity();
