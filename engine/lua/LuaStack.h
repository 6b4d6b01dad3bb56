// The engine's Lua stack: owner of the one Lua state, the loaders of script files, modules and zip
// packages (signed chunks are decrypted with the script key), and the routines that run scripts.
#pragma once

#include "base/Ref.h"
#include "lua/LuaValue.h"

#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

class LuaStack : public cocos2d::Ref {
  public:
    // A new stack with a new, fully set-up Lua state (init); null when the set-up fails.
    static LuaStack* create();
    // A stack around an existing state, which it then owns; no set-up is made.
    static LuaStack* attach(lua_State* L);
    // The stack that owns L, or null.
    static LuaStack* fromState(lua_State* L);

    ~LuaStack() override;

    lua_State* getLuaState() const { return _state; }

    // Appends path/?.lua to the Lua search path (package.path).
    virtual void addSearchPath(const char* path);
    // Puts a module searcher right behind the one for package.preload.
    virtual void addLuaLoader(lua_CFunction func);
    // Runs the module anew: drops it from package.loaded and requires it again.
    virtual int reload(const char* moduleFileName);
    virtual void removeScriptObjectByObject(cocos2d::Ref* object);
    virtual void removeScriptHandler(int handler);
    virtual int reallocateScriptHandler(int handler);
    // Runs the text as a chunk; the chunk's result as executeFunction converts it, 0 on any failure.
    virtual int executeString(const char* codes);
    // Runs a script file found through the engine's search paths. A name ending in .lua or .luac
    // is tried with .luac first, then .lua. The result as for executeString.
    virtual int executeScriptFile(const char* filename);
    virtual int executeGlobalFunction(const char* functionName);
    // Empties the Lua stack.
    virtual void clean();
    virtual void pushInt(int intValue);
    virtual void pushFloat(float floatValue);
    virtual void pushLong(long longValue);
    virtual void pushBoolean(bool boolValue);
    virtual void pushString(const char* stringValue, int length);
    virtual void pushString(const char* stringValue);
    virtual void pushNil();
    virtual void pushObject(cocos2d::Ref* objectValue, const char* typeName);
    virtual void pushLuaValue(const LuaValue& value);
    virtual void pushLuaValueDict(const LuaValueDict& dict);
    virtual void pushLuaValueArray(const LuaValueArray& array);
    // Pushes the function kept under handler; false (and nothing pushed) when there is none.
    virtual bool pushFunctionByHandler(int handler);
    // Runs the function of handler with the numArgs values on top of the stack and hands its
    // numResults results to callback; 1 when it ran, 0 on any failure. Error handler: the global
    // "__G__TRACKBACK__".
    virtual int executeFunction(int handler, int numArgs, int numResults,
                                const std::function<void(lua_State*, int)>& callback);
    // Runs the function standing below its numArgs arguments; never raises. The result: a number
    // (or numeric text) as an integer, a boolean as 1 or 0, anything else 0; 0 on any failure.
    // Error handler: the global "__G__ERROR_TRACKBACK__".
    virtual int executeFunction(int numArgs);
    virtual int executeFunctionByHandler(int handler, int numArgs);
    // As executeFunction with a callback, collecting the results (numbers, booleans, strings) into
    // resultArray. Error handler: the global "__G__TRACKBACK__".
    virtual bool executeFunctionReturnArray(int handler, int numArgs, int numResults,
                                            LuaValueArray& resultArray);
    // Inside a running script, raises the assertion as a Lua error and does not return; outside one,
    // answers false.
    virtual bool handleAssert(const char* msg);

    // Installs a copy of the key and the sign and enables decryption; with a null pointer or a zero
    // length among them, leaves no key, no sign and decryption off (false).
    virtual bool storeXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen);
    // The public key setter: ignores what it is given. The key is built by applyScriptKey.
    virtual void setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen);
    // Derives the script key from scriptKeyText and installs it with the script sign. Once per stack.
    virtual bool applyScriptKey();
    // Frees the key and the sign; leaves the enabled flag alone.
    virtual void cleanupXXTEAKeyAndSign();

    // Loads a chunk and pushes it as a function (0), or pushes an error message (non-zero). A chunk
    // that starts with the sign while decryption is on is decrypted first; a UTF-8 byte-order mark at
    // the start of the text is skipped.
    int luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);
    // Makes every entry of a zip package (plain, or signed as a whole) a package.preload entry under
    // its module name. Pushes true when every entry loaded, false otherwise; returns 1.
    int loadChunksFromZIP(const char* zipFilePath);
    // The Lua function of the same purpose: LuaLoadChunksFromZIP(path) -> boolean.
    static int luaLoadChunksFromZIP(lua_State* L);

    // The Lua state and all engine bindings, behind the key-text step; true.
    bool init();

  protected:
    LuaStack();

    lua_State* _state = nullptr;
    // Raised while a script function runs; read by handleAssert.
    int _callDepth = 0;
    bool _keyEnabled = false;
    char* _key = nullptr;
    int _keyLength = 0;
    char* _sign = nullptr;
    int _signLength = 0;
    // The seed text, then the texts of the key derivation, at the end the script key.
    std::string scriptKeyText;

  private:
    struct ZipPackageLoad;

    void registerInState();
    bool isSigned(const char* chunk, std::size_t size) const;
    // The plain bytes of a signed chunk or package (sign included in data); false when they can't be
    // decrypted with the key.
    bool decryptSigned(const unsigned char* data, std::size_t size, std::vector<unsigned char>& plain) const;
    // Loads the package with its working state Lua-owned; leaves the stack as it found it.
    bool loadZipPackage(lua_State* L, const char* zipFilePath);
    bool loadZipPackage(lua_State* L, ZipPackageLoad& load);
};
