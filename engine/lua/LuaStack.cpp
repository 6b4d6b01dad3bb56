#include "lua/LuaStack.h"

#include "ScriptKeySettings.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "lua/EngineBindings.h"
#include "lua/LuaBasicConversions.h"
#include "lua/LuaLoader.h"
#include "lua/LuaProtected.h"
#include "lua/tolua_fix.h"

#include <cstdint>

namespace {

// The registry entry that leads from a Lua state to its stack; its address is the key.
const char stackRegistryKey = 0;

constexpr const char* errorHandlerName = "__G__ERROR_TRACKBACK__";
constexpr const char* callbackErrorHandlerName = "__G__TRACKBACK__";

bool endsWith(const std::string& text, const char* suffix) {
    std::size_t length = std::char_traits<char>::length(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Reading a global, or a field of package, runs the metatables a script set on _G or on package (a
// "strict" _G raises on unknown names), and the handler registry (toluafix) allocates, which can run a
// script's finalizer. These are called from native code at any moment (start-up, an object's
// destruction, an engine callback), so they run protected (LuaProtected.h). Each body takes its
// argument as a light userdata at index 1.

struct SearchPathChange {
    const char* path;
};

int appendPackagePath(lua_State* L) {
    const auto* change = static_cast<const SearchPathChange*>(lua_touserdata(L, 1));
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return 0;
    lua_getfield(L, -1, "path");
    if (lua_isstring(L, -1) && lua_objlen(L, -1) > 0) {
        lua_pushfstring(L, "%s;%s/?.lua", lua_tostring(L, -1), change->path);
    } else {
        lua_pushfstring(L, "%s/?.lua", change->path);
    }
    lua_setfield(L, -3, "path");
    return 0;
}

struct LoaderChange {
    lua_CFunction func;
};

int insertLoader(lua_State* L) {
    const lua_CFunction func = static_cast<const LoaderChange*>(lua_touserdata(L, 1))->func;
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return 0;
    lua_getfield(L, -1, "loaders");
    if (!lua_istable(L, -1)) return 0;
    const int loaders = lua_gettop(L);
    // Behind the preload searcher (position 1), ahead of Lua's own file searchers.
    for (int i = static_cast<int>(lua_objlen(L, loaders)); i >= 2; --i) {
        lua_rawgeti(L, loaders, i);
        lua_rawseti(L, loaders, i + 1);
    }
    lua_pushcfunction(L, func);
    lua_rawseti(L, loaders, 2);
    return 0;
}

int forgetLoadedModule(lua_State* L) {
    const char* name = static_cast<const char*>(lua_touserdata(L, 1));
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return 0;
    lua_getfield(L, -1, "loaded");
    if (!lua_istable(L, -1)) return 0;
    lua_pushstring(L, name);
    lua_pushnil(L);
    lua_rawset(L, -3);
    return 0;
}

struct HandlerWork {
    int handler;
    int result;
};

int readFunction(lua_State* L) {
    toluafix_get_function_by_refid(L, static_cast<const HandlerWork*>(lua_touserdata(L, 1))->handler);
    luaprotected::keepResult(L);
    return 0;
}

int removeFunction(lua_State* L) {
    toluafix_remove_function_by_refid(L, static_cast<const HandlerWork*>(lua_touserdata(L, 1))->handler);
    return 0;
}

int copyFunction(lua_State* L) {
    auto* work = static_cast<HandlerWork*>(lua_touserdata(L, 1));
    toluafix_get_function_by_refid(L, work->handler);
    work->result = toluafix_ref_function(L, lua_gettop(L), 0);
    return 0;
}

// Loading a script file pushes error messages, which allocates.
struct ChunkLoad {
    LuaStack* stack;
    const char* bytes;
    int size;
    const char* chunkName;
    int status;
};

int loadChunk(lua_State* L) {
    auto* load = static_cast<ChunkLoad*>(lua_touserdata(L, 1));
    load->status = load->stack->luaLoadBuffer(L, load->bytes, load->size, load->chunkName);
    luaprotected::keepResult(L);
    return 0;
}

struct ObjectRemoval {
    int refid;
};

int removeObject(lua_State* L) {
    toluafix_remove_ccobject_by_refid(L, static_cast<const ObjectRemoval*>(lua_touserdata(L, 1))->refid);
    return 0;
}

} // namespace

LuaStack* LuaStack::create() {
    LuaStack* stack = new LuaStack();
    if (!stack->init()) {
        delete stack;
        return nullptr;
    }
    stack->autorelease();
    return stack;
}

LuaStack* LuaStack::attach(lua_State* L) {
    LuaStack* stack = new LuaStack();
    stack->_state = L;
    stack->registerInState();
    stack->autorelease();
    return stack;
}

LuaStack* LuaStack::fromState(lua_State* L) {
    if (L == nullptr) return nullptr;
    lua_pushlightuserdata(L, const_cast<char*>(&stackRegistryKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* stack = static_cast<LuaStack*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return stack;
}

LuaStack::LuaStack() : scriptKeyText(scriptKeySeedText) {}

LuaStack::~LuaStack() {
    if (_state != nullptr) lua_close(_state);
    cleanupXXTEAKeyAndSign();
}

void LuaStack::registerInState() {
    lua_pushlightuserdata(_state, const_cast<char*>(&stackRegistryKey));
    lua_pushlightuserdata(_state, this);
    lua_rawset(_state, LUA_REGISTRYINDEX);
}

bool LuaStack::init() {
    scriptKeyText += scriptKeyPieceA;
    scriptKeyText += scriptKeyPieceB;

    _state = luaL_newstate();
    if (_state == nullptr) {
        cocos2d::log("LuaStack: can't create a Lua state");
        return false;
    }
    registerInState();
    luaL_openlibs(_state);
    toluafix_open(_state);

    const luaL_Reg globalFunctions[] = {
        {"print", lua_print},
        {"release_print", lua_release_print},
        {nullptr, nullptr},
    };
    luaL_register(_state, "_G", globalFunctions);
    lua_pop(_state, 1);

    g_luaType.clear();
    register_all_cocos2dx(_state);
    tolua_opengl_open(_state);
    register_all_cocos2dx_manual(_state);
    register_all_cocos2dx_module_manual(_state);
    register_all_cocos2dx_math_manual(_state);
    register_all_cocos2dx_experimental(_state);
    register_all_cocos2dx_experimental_manual(_state);
    register_glnode_manual(_state);
    register_all_cocos2dx_deprecated(_state);
    register_all_cocos2dx_manual_deprecated(_state);
    tolua_script_handler_mgr_open(_state);
    // Each goes right behind package.preload, so the engine's searcher comes first, then the guard,
    // then Lua's own file searchers.
    addLuaLoader(specialFileSearcher);
    addLuaLoader(cocos2dx_lua_loader);
    return true;
}

void LuaStack::addSearchPath(const char* path) {
    if (path == nullptr) return;
    SearchPathChange change{path};
    luaprotected::run(_state, appendPackagePath, &change, "addSearchPath");
}

void LuaStack::addLuaLoader(lua_CFunction func) {
    if (func == nullptr) return;
    LoaderChange change{func};
    luaprotected::run(_state, insertLoader, &change, "addLuaLoader");
}

int LuaStack::reload(const char* moduleFileName) {
    if (moduleFileName == nullptr || moduleFileName[0] == '\0') return 0;
    luaprotected::run(_state, forgetLoadedModule, const_cast<char*>(moduleFileName), "reload");
    luaprotected::pushGlobal(_state, "require", luaprotected::Failure::Logged);
    lua_pushstring(_state, moduleFileName);
    return executeFunction(1);
}

void LuaStack::removeScriptObjectByObject(cocos2d::Ref* object) {
    if (object == nullptr || object->_luaID == 0) return;
    ObjectRemoval removal{object->_luaID};
    luaprotected::run(_state, removeObject, &removal, "removeScriptObjectByObject");
    object->_luaID = 0;
}

void LuaStack::removeScriptHandler(int handler) {
    HandlerWork work{handler, 0};
    luaprotected::run(_state, removeFunction, &work, "removeScriptHandler");
}

int LuaStack::reallocateScriptHandler(int handler) {
    HandlerWork work{handler, 0};
    return luaprotected::run(_state, copyFunction, &work, "reallocateScriptHandler") ? work.result : 0;
}

int LuaStack::executeString(const char* codes) {
    if (codes == nullptr) return 0;
    if (luaL_loadstring(_state, codes) != 0) {
        cocos2d::log("[LUA ERROR] %s", lua_tostring(_state, -1));
        lua_pop(_state, 1);
        return 0;
    }
    return executeFunction(0);
}

int LuaStack::executeScriptFile(const char* filename) {
    if (filename == nullptr || filename[0] == '\0') return 0;
    auto* fileUtils = cocos2d::FileUtils::getInstance();

    // A compiled or encrypted .luac stands in for its .lua and wins over it.
    std::string name(filename);
    std::string candidates[2];
    int candidateCount = 1;
    candidates[0] = name;
    if (endsWith(name, ".luac") || endsWith(name, ".lua")) {
        std::string base = name.substr(0, name.rfind('.'));
        candidates[0] = base + ".luac";
        candidates[1] = base + ".lua";
        candidateCount = 2;
    }
    std::string fullPath;
    for (int i = 0; i < candidateCount && fullPath.empty(); ++i) {
        std::string path = fileUtils->fullPathForFilename(candidates[i]);
        if (!path.empty() && fileUtils->isFileExist(path)) fullPath = path;
    }
    if (fullPath.empty()) {
        cocos2d::log("[LUA ERROR] can't find the script file %s", filename);
        return 0;
    }
    cocos2d::Data data;
    if (!readChunkFile(fullPath, data)) {
        cocos2d::log("[LUA ERROR] can't read the script file %s", fullPath.c_str());
        return 0;
    }
    const std::string chunkName = "@" + fullPath;
    ChunkLoad load{this, reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()),
                   chunkName.c_str(), 0};
    if (!luaprotected::run(_state, loadChunk, &load, "executeScriptFile")) return 0;
    luaprotected::takeResult(_state);
    if (load.status != 0) {
        lua_pop(_state, 1);
        return 0;
    }
    return executeFunction(0);
}

int LuaStack::executeGlobalFunction(const char* functionName) {
    if (functionName == nullptr) return 0;
    luaprotected::pushGlobal(_state, functionName, luaprotected::Failure::Logged);
    return executeFunction(0);
}

void LuaStack::clean() {
    lua_settop(_state, 0);
}

void LuaStack::pushInt(int intValue) {
    lua_pushinteger(_state, intValue);
}

void LuaStack::pushFloat(float floatValue) {
    lua_pushnumber(_state, floatValue);
}

void LuaStack::pushLong(long longValue) {
    lua_pushnumber(_state, static_cast<lua_Number>(longValue));
}

void LuaStack::pushBoolean(bool boolValue) {
    lua_pushboolean(_state, boolValue ? 1 : 0);
}

void LuaStack::pushString(const char* stringValue, int length) {
    if (stringValue == nullptr || length < 0) {
        lua_pushnil(_state);
        return;
    }
    lua_pushlstring(_state, stringValue, static_cast<std::size_t>(length));
}

void LuaStack::pushString(const char* stringValue) {
    if (stringValue == nullptr) {
        lua_pushnil(_state);
        return;
    }
    lua_pushstring(_state, stringValue);
}

void LuaStack::pushNil() {
    lua_pushnil(_state);
}

void LuaStack::pushObject(cocos2d::Ref* objectValue, const char* typeName) {
    if (objectValue == nullptr) {
        lua_pushnil(_state);
        return;
    }
    toluafix_pushusertype_ccobject(_state, static_cast<int>(objectValue->_ID), &objectValue->_luaID,
                                   objectValue, typeName);
}

void LuaStack::pushLuaValue(const LuaValue& value) {
    switch (value.getType()) {
    case LuaValueType::Int:
        pushInt(value.intValue());
        break;
    case LuaValueType::Float:
        pushFloat(value.floatValue());
        break;
    case LuaValueType::Boolean:
        pushBoolean(value.booleanValue());
        break;
    case LuaValueType::String:
        pushString(value.stringValue().data(), static_cast<int>(value.stringValue().size()));
        break;
    case LuaValueType::Dict:
        pushLuaValueDict(value.dictValue());
        break;
    case LuaValueType::Array:
        pushLuaValueArray(value.arrayValue());
        break;
    case LuaValueType::Object:
        pushObject(value.ccobjectValue(), value.getObjectTypename().c_str());
        break;
    }
}

void LuaStack::pushLuaValueDict(const LuaValueDict& dict) {
    lua_newtable(_state);
    for (const auto& [key, value] : dict) {
        lua_pushlstring(_state, key.data(), key.size());
        pushLuaValue(value);
        lua_rawset(_state, -3);
    }
}

void LuaStack::pushLuaValueArray(const LuaValueArray& array) {
    lua_newtable(_state);
    int index = 1;
    for (const LuaValue& value : array) {
        pushLuaValue(value);
        lua_rawseti(_state, -2, index++);
    }
}

bool LuaStack::pushFunctionByHandler(int handler) {
    HandlerWork work{handler, 0};
    if (!luaprotected::run(_state, readFunction, &work, "pushFunctionByHandler")) return false;
    luaprotected::takeResult(_state);
    if (!lua_isfunction(_state, -1)) {
        cocos2d::log("[LUA ERROR] function refid '%d' does not reference a Lua function", handler);
        lua_pop(_state, 1);
        return false;
    }
    return true;
}

int LuaStack::executeFunction(int numArgs) {
    if (numArgs < 0 || lua_gettop(_state) < numArgs + 1) {
        cocos2d::log("[LUA ERROR] executeFunction: no function below %d arguments", numArgs);
        return 0;
    }
    int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        cocos2d::log("[LUA ERROR] value at stack [%d] is not a function", functionIndex);
        lua_pop(_state, numArgs + 1);
        return 0;
    }

    // A handler that cannot be read is no handler; the script learns nothing of it, as without one.
    int handlerIndex = 0;
    luaprotected::pushGlobal(_state, errorHandlerName, luaprotected::Failure::Quiet);
    if (!lua_isfunction(_state, -1)) {
        lua_pop(_state, 1);
    } else {
        lua_insert(_state, functionIndex - 1);
        handlerIndex = lua_gettop(_state) - numArgs - 1;
    }

    ++_callDepth;
    int error = lua_pcall(_state, numArgs, 1, handlerIndex);
    --_callDepth;

    if (error != 0) {
        // Reporting is left to the scripts' handler.
        lua_pop(_state, handlerIndex != 0 ? 2 : 1);
        return 0;
    }

    int result = 0;
    if (lua_isnumber(_state, -1)) {
        result = static_cast<int>(lua_tointeger(_state, -1));
    } else if (lua_isboolean(_state, -1)) {
        result = lua_toboolean(_state, -1);
    }
    lua_pop(_state, handlerIndex != 0 ? 2 : 1);
    return result;
}

namespace {

// Runs the function below its numArgs arguments with the named global, when it is a function, as
// message handler. On success the results stand on top and *base is the index below them; on
// failure everything is removed.
bool callWithHandler(lua_State* L, int numArgs, int numResults, const char* handlerName, int& callDepth,
                     int& handlerIndex, int& base) {
    int functionIndex = lua_gettop(L) - numArgs;
    handlerIndex = 0;
    luaprotected::pushGlobal(L, handlerName, luaprotected::Failure::Quiet);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
    } else {
        lua_insert(L, functionIndex);
        handlerIndex = functionIndex;
        ++functionIndex;
    }
    ++callDepth;
    int error = lua_pcall(L, numArgs, numResults, handlerIndex);
    --callDepth;
    if (error != 0) {
        lua_pop(L, handlerIndex != 0 ? 2 : 1);
        return false;
    }
    base = functionIndex - 1;
    return true;
}

} // namespace

int LuaStack::executeFunction(int handler, int numArgs, int numResults,
                              const std::function<void(lua_State*, int)>& callback) {
    if (numArgs < 0 || lua_gettop(_state) < numArgs) return 0;
    if (!pushFunctionByHandler(handler)) {
        lua_pop(_state, numArgs);
        return 0;
    }
    lua_insert(_state, -(numArgs + 1));
    int handlerIndex = 0;
    int base = 0;
    if (!callWithHandler(_state, numArgs, numResults, callbackErrorHandlerName, _callDepth, handlerIndex,
                         base)) {
        return 0;
    }
    int resultCount = lua_gettop(_state) - base;
    if (callback) callback(_state, resultCount);
    lua_settop(_state, handlerIndex != 0 ? handlerIndex - 1 : base);
    return 1;
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs) {
    if (numArgs < 0 || lua_gettop(_state) < numArgs) return 0;
    if (!pushFunctionByHandler(handler)) {
        lua_pop(_state, numArgs);
        return 0;
    }
    if (numArgs > 0) lua_insert(_state, -(numArgs + 1));
    return executeFunction(numArgs);
}

bool LuaStack::executeFunctionReturnArray(int handler, int numArgs, int numResults,
                                          LuaValueArray& resultArray) {
    if (numArgs < 0 || lua_gettop(_state) < numArgs) return false;
    if (!pushFunctionByHandler(handler)) {
        lua_pop(_state, numArgs);
        return false;
    }
    lua_insert(_state, -(numArgs + 1));
    int handlerIndex = 0;
    int base = 0;
    if (!callWithHandler(_state, numArgs, numResults, callbackErrorHandlerName, _callDepth, handlerIndex,
                         base)) {
        return false;
    }
    for (int i = base + 1; i <= lua_gettop(_state); ++i) {
        switch (lua_type(_state, i)) {
        case LUA_TNUMBER: {
            lua_Number number = lua_tonumber(_state, i);
            if (number >= INT32_MIN && number <= INT32_MAX && number == static_cast<int>(number)) {
                resultArray.push_back(LuaValue::intValue(static_cast<int>(number)));
            } else {
                resultArray.push_back(LuaValue::floatValue(static_cast<float>(number)));
            }
            break;
        }
        case LUA_TBOOLEAN:
            resultArray.push_back(LuaValue::booleanValue(lua_toboolean(_state, i) != 0));
            break;
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(_state, i, &length);
            resultArray.push_back(LuaValue::stringValue(std::string(text, length)));
            break;
        }
        default:
            break;
        }
    }
    lua_settop(_state, handlerIndex != 0 ? handlerIndex - 1 : base);
    return true;
}

bool LuaStack::handleAssert(const char* msg) {
    if (_callDepth == 0) return false;
    lua_pushfstring(_state, "ASSERT FAILED ON LUA EXECUTE: %s", msg != nullptr ? msg : "unknown");
    lua_error(_state);
    return true;
}
