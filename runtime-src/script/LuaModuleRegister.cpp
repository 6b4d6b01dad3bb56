#include "LuaModuleRegister.h"

#include "LuaModules.h"
#include "base/FileUtils.h"
#include "lua/ModuleBindings.h"

#include "LuaBoundary.h"

#include <string>

int lua_module_register(lua_State* L) {
    register_cocosdenshion_module(L);
    register_network_module(L);
    register_cocostudio_module(L);
    register_ui_module(L);
    register_extension_module(L);
    register_spine_module(L);
    register_cocos3d_module(L);
    register_audioengine_module(L);
    register_physics3d_module(L);
    register_pbc_module(L);
    return 1;
}

int register_pbc_module(lua_State* L) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, read_protobuf_file_c);
        lua_setglobal(L, "read_protobuf_file_c");
        luaopen_protobuf_c(L);
    }
    lua_settop(L, top);
    return 1;
}

int read_protobuf_file_c(lua_State* L) {
    // With no argument at all, the standard error for a missing first argument.
    const int index = lua_gettop(L) > 0 ? lua_gettop(L) : 1;
    // Raises before any C++ object exists.
    const char* name = luaL_checklstring(L, index, nullptr);
    return luaboundary::guarded(L, "read_protobuf_file_c", [L, name]() -> int {
        // The file's bytes stay Lua-owned while the string is made, which can raise.
        cocos2d::Data& data = luaboundary::pushOwned<cocos2d::Data>(L);
        const int owned = lua_gettop(L);
        data = cocos2d::FileUtils::getInstance()->getDataFromFile(std::string(name));
        const char* bytes = data.isNull() ? "" : reinterpret_cast<const char*>(data.getBytes());
        lua_pushlstring(L, bytes, data.getSize());
        luaboundary::destroyOwned<cocos2d::Data>(L, owned);
        return 1;
    });
}
