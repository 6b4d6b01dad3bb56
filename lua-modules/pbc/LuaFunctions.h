// The functions of the "protobuf.c" module, by unit. Arguments, results and errors are described where
// each is defined; the module's table is built in pbc-lua.cpp.
#pragma once

#include <lua.hpp>

namespace pbc::lua {

// LuaEnvironment.cpp
int envNew(lua_State* L);
int envRegister(lua_State* L);
int envType(lua_State* L);
int envEnumId(lua_State* L);
int lastError(lua_State* L);
int gcNew(lua_State* L);
int gcCollect(lua_State* L);
int addPattern(lua_State* L);
int addReader(lua_State* L);
int collectEnv(lua_State* L);

// LuaReader.cpp
int readerNew(lua_State* L);
int readerDelete(lua_State* L);
int readerInteger(lua_State* L);
int readerInt32(lua_State* L);
int readerInt64(lua_State* L);
int readerInt52(lua_State* L);
int readerUInt52(lua_State* L);
int readerReal(lua_State* L);
int readerString(lua_State* L);
int readerMessage(lua_State* L);
int readerSize(lua_State* L);
int collectReader(lua_State* L);

// LuaWriter.cpp
int writerNew(lua_State* L);
int writerDelete(lua_State* L);
int writerInteger(lua_State* L);
int writerReal(lua_State* L);
int writerString(lua_State* L);
int writerMessage(lua_State* L);
int writerInt32(lua_State* L);
int writerInt64(lua_State* L);
int writerInt52(lua_State* L);
int writerUInt52(lua_State* L);
int writerBuffer(lua_State* L);
int writerBufferString(lua_State* L);
int collectWriter(lua_State* L);

// LuaDecoder.cpp
int decode(lua_State* L);

// LuaPattern.cpp
int patternNew(lua_State* L);
int patternDelete(lua_State* L);
int patternSize(lua_State* L);
int patternPack(lua_State* L);
int patternUnpack(lua_State* L);
int collectPattern(lua_State* L);

} // namespace pbc::lua
