// The engine's module searcher for require, and the file reading the Lua loaders share.
#pragma once

#include "base/Data.h"

#include <lua.hpp>
#include <string>

// The searcher that LuaStack::init puts behind package.preload. A module name's dots become "/";
// each template of package.path is tried (for a ".lua" template the ".luac" file first), then the
// name with ".luac" and ".lua" along the engine's search paths. The first file found is loaded
// through LuaStack::luaLoadBuffer, so signed files are decrypted. Not found: the list of files
// tried, as Lua's own searchers report it. Found but not loadable: a Lua error.
int cocos2dx_lua_loader(lua_State* L);

// A searcher that stands in front of Lua's own file searchers. They open the first file they find along
// package.path and package.cpath without asking what it is, and opening a named pipe waits for a writer
// (reading a device may never end). When the first file those searchers would find for the module is
// neither a regular file nor a folder, this raises "not a regular file" and the require stops there;
// otherwise it answers "" and the search goes on.
int specialFileSearcher(lua_State* L);

// Reads a script file that exists at fullPath; an empty file gives empty data and true.
bool readChunkFile(const std::string& fullPath, cocos2d::Data& data);
