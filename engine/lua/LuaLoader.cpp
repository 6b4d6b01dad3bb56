#include "lua/LuaLoader.h"

#include "base/FileUtils.h"
#include "lua/LuaStack.h"

#include "LuaBoundary.h"

#include <sys/stat.h>
#include <vector>

namespace {

enum class SearchOutcome { Loaded, NotFound, Failed };

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string replaceAll(std::string text, char from, const std::string& to) {
    std::string out;
    for (char c : text) {
        if (c == from) {
            out += to;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// What a search holds while it calls Lua; Lua-owned (pushOwned), so that a Lua error raised in the
// middle (a script's finalizer, a package table that refuses to be read) leaks nothing.
struct ModuleSearch {
    std::string moduleName;
    std::string modulePath;
    std::vector<std::string> candidates;
    std::string notFound;
    std::string fullPath;
    std::string chunkName;
    cocos2d::Data data;
};

void collectCandidates(lua_State* L, ModuleSearch& search) {
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "path");
        const char* path = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        // From here to the end no Lua call raises.
        const std::string templates = path;
        lua_pop(L, 1);
        std::size_t start = 0;
        while (start <= templates.size()) {
            std::size_t end = templates.find(';', start);
            if (end == std::string::npos) end = templates.size();
            std::string candidate = replaceAll(templates.substr(start, end - start), '?', search.modulePath);
            if (!candidate.empty()) {
                if (endsWith(candidate, ".lua")) search.candidates.push_back(candidate + "c");
                search.candidates.push_back(std::move(candidate));
            }
            start = end + 1;
        }
    }
    lua_pop(L, 1);
    search.candidates.push_back(search.modulePath + ".luac");
    search.candidates.push_back(search.modulePath + ".lua");
}

// Leaves the loaded chunk, the "not found" text or an error message on the stack.
SearchOutcome searchModule(lua_State* L, ModuleSearch& search) {
    const char* nameArgument = lua_tostring(L, 1);
    if (nameArgument == nullptr) {
        lua_pushstring(L, "\n\tno module name given to the engine's searcher");
        return SearchOutcome::NotFound;
    }
    search.moduleName = nameArgument;
    LuaStack* stack = LuaStack::fromState(L);
    if (stack == nullptr) {
        lua_pushstring(L, "\n\tno engine Lua stack for this state");
        return SearchOutcome::NotFound;
    }

    auto* fileUtils = cocos2d::FileUtils::getInstance();
    search.modulePath = replaceAll(search.moduleName, '.', "/");
    collectCandidates(L, search);
    for (const std::string& candidate : search.candidates) {
        search.fullPath = fileUtils->fullPathForFilename(candidate);
        if (search.fullPath.empty() || !fileUtils->isFileExist(search.fullPath)) {
            search.notFound += "\n\tno file '" + candidate + "'";
            continue;
        }
        if (!readChunkFile(search.fullPath, search.data)) {
            lua_pushfstring(L, "error loading module '%s' from file '%s':\n\tcan't read the file",
                            search.moduleName.c_str(), search.fullPath.c_str());
            return SearchOutcome::Failed;
        }
        search.chunkName = "@" + search.fullPath;
        if (stack->luaLoadBuffer(L, reinterpret_cast<const char*>(search.data.getBytes()),
                                 static_cast<int>(search.data.getSize()), search.chunkName.c_str()) != 0) {
            lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", search.moduleName.c_str(),
                            search.fullPath.c_str(), lua_tostring(L, -1));
            lua_remove(L, -2);
            return SearchOutcome::Failed;
        }
        return SearchOutcome::Loaded;
    }
    lua_pushlstring(L, search.notFound.data(), search.notFound.size());
    return SearchOutcome::NotFound;
}

} // namespace

int cocos2dx_lua_loader(lua_State* L) {
    return luaboundary::guarded(L, "the engine's module searcher", [L]() -> int {
        ModuleSearch& search = luaboundary::pushOwned<ModuleSearch>(L);
        const int owned = lua_gettop(L);
        const SearchOutcome outcome = searchModule(L, search);
        luaboundary::destroyOwned<ModuleSearch>(L, owned);
        if (outcome == SearchOutcome::Failed) return lua_error(L);
        return 1;
    });
}

namespace {

// Where Lua's own searchers would look for the module: the templates of package.path (or cpath) with
// "?" replaced, in order. Stops at the first candidate that exists: "" when it is one Lua's searcher
// may open, the candidate itself when it is a special file, which that searcher must not open.
struct GuardScan {
    std::string name;
    std::string root;
    std::string templates;
    std::string special;
};

// False when the scan found a special file (kept in scan.special); true when it found a candidate Lua
// may open, or none.
bool firstCandidateIsSafe(GuardScan& scan, const std::string& moduleFile) {
    std::size_t start = 0;
    while (start <= scan.templates.size()) {
        std::size_t end = scan.templates.find(';', start);
        if (end == std::string::npos) end = scan.templates.size();
        const std::string candidate = replaceAll(scan.templates.substr(start, end - start), '?', moduleFile);
        start = end + 1;
        struct stat info;
        if (candidate.empty() || ::stat(candidate.c_str(), &info) != 0) continue;
        if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return true;
        scan.special = candidate;
        return false;
    }
    return true;
}

// Reads package[field] into scan.templates.
void readTemplates(lua_State* L, const char* field, GuardScan& scan) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "package");
    const char* text = nullptr;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, field);
        if (lua_isstring(L, -1)) text = lua_tostring(L, -1);
    }
    // The text stays valid while it is on the stack.
    scan.templates = text != nullptr ? text : "";
    lua_settop(L, top);
}

} // namespace

int specialFileSearcher(lua_State* L) {
    return luaboundary::guarded(L, "the engine's special-file guard", [L]() -> int {
        const char* name = lua_tostring(L, 1);
        if (name == nullptr) return 0;
        GuardScan& scan = luaboundary::pushOwned<GuardScan>(L);
        const int owned = lua_gettop(L);
        scan.name = name;
        scan.root = scan.name.substr(0, scan.name.find('.'));
        // Lua's searchers in their order: the Lua file along path, the library along cpath, then the
        // library of the name's root (before its first dot) along cpath.
        readTemplates(L, "path", scan);
        bool safe = firstCandidateIsSafe(scan, replaceAll(scan.name, '.', "/"));
        if (safe) {
            readTemplates(L, "cpath", scan);
            safe = firstCandidateIsSafe(scan, replaceAll(scan.name, '.', "/")) &&
                   (scan.root == scan.name || firstCandidateIsSafe(scan, scan.root));
        }
        if (safe) {
            luaboundary::destroyOwned<GuardScan>(L, owned);
            lua_pushliteral(L, "");
            return 1;
        }
        lua_pushfstring(L, "error loading module '%s' from file '%s':\n\tnot a regular file",
                        scan.name.c_str(), scan.special.c_str());
        luaboundary::destroyOwned<GuardScan>(L, owned);
        return lua_error(L);
    });
}

bool readChunkFile(const std::string& fullPath, cocos2d::Data& data) {
    data = cocos2d::FileUtils::getInstance()->getDataFromFile(fullPath);
    if (!data.isNull()) return true;
    struct stat info;
    return ::stat(fullPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}
