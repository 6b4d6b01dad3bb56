// The Lua module "protobuf.c": the native half of pbc's Lua wrapper (protobuf.lua), over the protobuf
// library's descriptor pool and dynamic messages. The functions are grouped by unit:
//   LuaEnvironment.cpp  _env_new _env_register _env_type _env_enum_id _last_error _gc _add_pattern
//                       _add_rmessage
//   LuaReader.cpp       _rmessage_new _rmessage_delete _rmessage_integer _rmessage_int32 _rmessage_int64
//                       _rmessage_int52 _rmessage_uint52 _rmessage_real _rmessage_string
//                       _rmessage_message _rmessage_size
//   LuaWriter.cpp       _wmessage_new _wmessage_delete _wmessage_integer _wmessage_real _wmessage_string
//                       _wmessage_message _wmessage_int32 _wmessage_int64 _wmessage_int52
//                       _wmessage_uint52 _wmessage_buffer _wmessage_buffer_string
//   LuaDecoder.cpp      _decode
//   LuaPattern.cpp      _pattern_new _pattern_delete _pattern_size _pattern_pack _pattern_unpack
// Field type codes are those of ProtoEnvironment.h; lua-modules/README.md says where this module
// differs from pbc's.
#include "LuaModules.h"

#include "LuaBuffers.h"
#include "LuaFunctions.h"
#include "LuaHandles.h"

namespace {

using namespace pbc::lua;

void newMetatable(lua_State* L, const char* name, lua_CFunction collect) {
    luaL_newmetatable(L, name);
    lua_pushcfunction(L, collect);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
}

} // namespace

extern "C" int luaopen_protobuf_c(lua_State* L) {
    newMetatable(L, envMeta, collectEnv);
    newMetatable(L, readerMeta, collectReader);
    newMetatable(L, writerMeta, collectWriter);
    newMetatable(L, patternMeta, collectPattern);
    newMetatable(L, gcMeta, gcCollect);
    openBuffers(L);
    static const luaL_Reg functions[] = {
        {"_env_new", envNew},
        {"_env_register", envRegister},
        {"_env_type", envType},
        {"_env_enum_id", envEnumId},
        {"_last_error", lastError},
        {"_gc", gcNew},
        {"_add_pattern", addPattern},
        {"_add_rmessage", addReader},
        {"_rmessage_new", readerNew},
        {"_rmessage_delete", readerDelete},
        {"_rmessage_integer", readerInteger},
        {"_rmessage_int32", readerInt32},
        {"_rmessage_int64", readerInt64},
        {"_rmessage_int52", readerInt52},
        {"_rmessage_uint52", readerUInt52},
        {"_rmessage_real", readerReal},
        {"_rmessage_string", readerString},
        {"_rmessage_message", readerMessage},
        {"_rmessage_size", readerSize},
        {"_wmessage_new", writerNew},
        {"_wmessage_delete", writerDelete},
        {"_wmessage_integer", writerInteger},
        {"_wmessage_real", writerReal},
        {"_wmessage_string", writerString},
        {"_wmessage_message", writerMessage},
        {"_wmessage_int32", writerInt32},
        {"_wmessage_int64", writerInt64},
        {"_wmessage_int52", writerInt52},
        {"_wmessage_uint52", writerUInt52},
        {"_wmessage_buffer", writerBuffer},
        {"_wmessage_buffer_string", writerBufferString},
        {"_decode", decode},
        {"_pattern_new", patternNew},
        {"_pattern_delete", patternDelete},
        {"_pattern_size", patternSize},
        {"_pattern_pack", patternPack},
        {"_pattern_unpack", patternUnpack},
        {nullptr, nullptr},
    };
    luaL_register(L, "protobuf.c", functions);
    return 1;
}
