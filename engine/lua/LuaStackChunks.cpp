// Loading chunks: signed ones are decrypted with the script key, zip packages become preloads.
#include "lua/LuaStack.h"

#include "base/FileUtils.h"
#include "base/Log.h"
#include "crypto/Xxtea.h"
#include "zip/Unzip.h"

#include "LuaBoundary.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The build setting HOST_SCRIPT_PACKAGE_ENTRY_LIMIT: the largest entry inflated in memory.
constexpr std::size_t packageEntryLimit = HOST_SCRIPT_PACKAGE_ENTRY_LIMIT;

constexpr unsigned char byteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Entry names longer than this are refused: minizip would cut them without a terminator.
constexpr std::size_t entryNameCapacity = 512;

bool endsWith(const std::string& text, const char* suffix) {
    std::size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// "app/scenes/Main.lua" -> "app.scenes.Main".
std::string moduleNameOfEntry(const std::string& entry) {
    std::string name = entry;
    if (endsWith(name, ".luac")) {
        name.resize(name.size() - 5);
    } else if (endsWith(name, ".lua")) {
        name.resize(name.size() - 4);
    }
    for (char& c : name) {
        if (c == '/' || c == '\\') c = '.';
    }
    return name;
}

} // namespace

// What loading a zip package holds while it calls Lua; Lua-owned (pushOwned), so that a Lua error
// raised in the middle (a script's finalizer, running out of memory) frees the file data and closes
// the archive when the collector comes by.
struct LuaStack::ZipPackageLoad {
    std::string path;
    cocos2d::Data data;
    std::vector<unsigned char> plain;
    cocos2d::unzFile zip = nullptr;
    std::vector<unsigned char> content;
    std::string moduleName;
    std::string chunkName;

    ZipPackageLoad() = default;
    ZipPackageLoad(const ZipPackageLoad&) = delete;
    ZipPackageLoad& operator=(const ZipPackageLoad&) = delete;
    ~ZipPackageLoad() {
        if (zip != nullptr) cocos2d::unzClose(zip);
    }

    bool open(const LuaStack& stack);
    bool loadEntry(LuaStack& stack, lua_State* L, const cocos2d::unz_file_info& info, const char* name,
                   int preload);
};

namespace {

// The current entry's bytes; false for an entry that can't be read, is larger than an entry may be, or
// fails its checksum.
bool readCurrentEntry(cocos2d::unzFile zip, const cocos2d::unz_file_info& info, const char* entry,
                      const std::string& path, std::vector<unsigned char>& content) {
    content.clear();
    if (info.uncompressed_size > packageEntryLimit) {
        cocos2d::log("LuaLoadChunksFromZIP: %s in %s is larger than the %zu bytes an entry may have", entry,
                     path.c_str(), packageEntryLimit);
        return false;
    }
    if (cocos2d::unzOpenCurrentFile(zip) != UNZ_OK) return false;
    content.reserve(info.uncompressed_size);
    bool ok = true;
    unsigned char buffer[65536];
    for (;;) {
        int got = cocos2d::unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        // The reader stops at the declared size; this holds the bound should it not.
        if (content.size() + static_cast<std::size_t>(got) > packageEntryLimit) {
            cocos2d::log("LuaLoadChunksFromZIP: %s in %s is larger than the %zu bytes an entry may have",
                         entry, path.c_str(), packageEntryLimit);
            ok = false;
            break;
        }
        content.insert(content.end(), buffer, buffer + got);
    }
    // Closing is where minizip reports a checksum mismatch.
    if (cocos2d::unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    return ok;
}

// Loads text as a chunk, a UTF-8 byte-order mark at its start skipped. Raises nothing: lua_load runs
// protected and reports every failure, running out of memory included, as its status.
int loadText(lua_State* L, const char* text, std::size_t size, const char* chunkName) {
    if (size >= sizeof byteOrderMark && std::memcmp(text, byteOrderMark, sizeof byteOrderMark) == 0) {
        text += sizeof byteOrderMark;
        size -= sizeof byteOrderMark;
    }
    int status = luaL_loadbuffer(L, text, size, chunkName);
    if (status != 0) cocos2d::log("[LUA ERROR] %s", lua_tostring(L, -1));
    return status;
}

// Answers of the decrypting step that are not a lua_load status.
constexpr int notDecrypted = -1;

} // namespace

bool LuaStack::isSigned(const char* chunk, std::size_t size) const {
    return _keyEnabled && _sign != nullptr && _signLength > 0 && chunk != nullptr &&
           size >= static_cast<std::size_t>(_signLength) && std::memcmp(chunk, _sign, _signLength) == 0;
}

bool LuaStack::decryptSigned(const unsigned char* data, std::size_t size,
                             std::vector<unsigned char>& plain) const {
    return cocos2d::xxteaDecrypt(data + _signLength, size - static_cast<std::size_t>(_signLength),
                                 reinterpret_cast<const unsigned char*>(_key),
                                 static_cast<std::size_t>(_keyLength), plain);
}

int LuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName) {
    if (chunkName == nullptr) chunkName = "=chunk";
    if (chunkSize < 0 || (chunk == nullptr && chunkSize > 0)) {
        lua_pushfstring(L, "%s: invalid chunk", chunkName);
        cocos2d::log("[LUA ERROR] %s", lua_tostring(L, -1));
        return LUA_ERRSYNTAX;
    }
    const char* text = chunk != nullptr ? chunk : "";
    const std::size_t size = static_cast<std::size_t>(chunkSize);
    if (!isSigned(text, size)) return loadText(L, text, size, chunkName);

    // The decrypted bytes live only inside the body, which makes no Lua call that can raise.
    const int status = luaboundary::guarded(
        L, chunkName,
        [&]() -> int {
            std::vector<unsigned char> plain;
            if (!decryptSigned(reinterpret_cast<const unsigned char*>(text), size, plain))
                return notDecrypted;
            return loadText(L, plain.empty() ? "" : reinterpret_cast<const char*>(plain.data()), plain.size(),
                            chunkName);
        },
        [](lua_State*, const char* where, const char* what) {
            cocos2d::log("[LUA ERROR] %s: %s", where, what);
            return notDecrypted;
        });
    if (status == notDecrypted) {
        lua_pushfstring(L, "%s: the signed chunk can't be decrypted", chunkName);
        cocos2d::log("[LUA ERROR] %s", lua_tostring(L, -1));
        return LUA_ERRSYNTAX;
    }
    return status;
}

bool LuaStack::loadZipPackage(lua_State* L, const char* zipFilePath) {
    if (zipFilePath == nullptr || zipFilePath[0] == '\0') {
        cocos2d::log("LuaLoadChunksFromZIP: no zip package named");
        return false;
    }
    const int top = lua_gettop(L);
    ZipPackageLoad& load = luaboundary::pushOwned<ZipPackageLoad>(L);
    const int owned = lua_gettop(L);
    load.path = zipFilePath;
    const bool loaded = loadZipPackage(L, load);
    luaboundary::destroyOwned<ZipPackageLoad>(L, owned);
    lua_settop(L, top);
    return loaded;
}

// Reads the package, decrypts it when it is signed and opens it as an archive; false, with a log line,
// when any of that fails.
bool LuaStack::ZipPackageLoad::open(const LuaStack& stack) {
    const char* name = path.c_str();
    data = cocos2d::FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull()) {
        cocos2d::log("LuaLoadChunksFromZIP: can't read the zip package %s", name);
        return false;
    }
    const unsigned char* bytes = data.getBytes();
    std::size_t size = data.getSize();
    if (stack.isSigned(reinterpret_cast<const char*>(bytes), size)) {
        if (!stack.decryptSigned(bytes, size, plain)) {
            cocos2d::log("LuaLoadChunksFromZIP: the signed zip package %s can't be decrypted", name);
            return false;
        }
        bytes = plain.data();
        size = plain.size();
    }
    zip = cocos2d::unzOpenBuffer(bytes, size);
    if (zip == nullptr) {
        cocos2d::log("LuaLoadChunksFromZIP: %s is not a zip package", name);
        return false;
    }
    return true;
}

namespace {

// Pushes package.preload, read raw; false (with whatever was pushed left) when there is none.
bool pushPreloadTable(lua_State* L) {
    lua_pushstring(L, "package");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "preload");
        lua_rawget(L, -2);
    }
    if (lua_istable(L, -1)) return true;
    cocos2d::log("LuaLoadChunksFromZIP: package.preload is missing");
    return false;
}

} // namespace

// Loads the archive's current entry (its info and name read) into the preload table at index preload,
// under its module name; false when it can't be read or loaded. A folder entry loads nothing.
bool LuaStack::ZipPackageLoad::loadEntry(LuaStack& stack, lua_State* L, const cocos2d::unz_file_info& info,
                                         const char* name, int preload) {
    if (info.size_filename == 0 || name[info.size_filename - 1] == '/') return true;
    moduleName = moduleNameOfEntry(std::string(name, info.size_filename));
    chunkName = std::string("@") + name;
    if (!readCurrentEntry(zip, info, name, path, content)) {
        cocos2d::log("LuaLoadChunksFromZIP: can't read %s in %s", name, path.c_str());
        return false;
    }
    if (stack.luaLoadBuffer(L, reinterpret_cast<const char*>(content.data()),
                            static_cast<int>(content.size()), chunkName.c_str()) != 0) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushlstring(L, moduleName.data(), moduleName.size());
    lua_insert(L, -2);
    lua_rawset(L, preload);
    return true;
}

bool LuaStack::loadZipPackage(lua_State* L, ZipPackageLoad& load) {
    if (!load.open(*this) || !pushPreloadTable(L)) return false;
    const int preload = lua_gettop(L);
    bool allLoaded = true;
    int status = cocos2d::unzGoToFirstFile(load.zip);
    while (status == UNZ_OK) {
        char name[entryNameCapacity];
        cocos2d::unz_file_info info;
        if (cocos2d::unzGetCurrentFileInfo(load.zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            break;
        }
        if (info.size_filename >= sizeof name) {
            cocos2d::log("LuaLoadChunksFromZIP: an entry name of %s is too long", load.path.c_str());
            allLoaded = false;
        } else if (!load.loadEntry(*this, L, info, name, preload)) {
            allLoaded = false;
        }
        status = cocos2d::unzGoToNextFile(load.zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        cocos2d::log("LuaLoadChunksFromZIP: the zip package %s is damaged", load.path.c_str());
        allLoaded = false;
    }
    return allLoaded;
}

namespace {

// Running out of memory while loading a package is a failed load, as an unreadable package is.
int packageNotLoaded(lua_State* L, const char* where, const char* what) {
    cocos2d::log("%s: %s", where, what);
    lua_pushboolean(L, 0);
    return 1;
}

} // namespace

int LuaStack::loadChunksFromZIP(const char* zipFilePath) {
    lua_State* L = _state;
    const int top = lua_gettop(L);
    return luaboundary::guarded(
        L, "LuaLoadChunksFromZIP",
        [&]() -> int {
            const bool loaded = loadZipPackage(L, zipFilePath);
            lua_pushboolean(L, loaded ? 1 : 0);
            return 1;
        },
        [top](lua_State* L, const char* where, const char* what) {
            lua_settop(L, top);
            return packageNotLoaded(L, where, what);
        });
}

int LuaStack::luaLoadChunksFromZIP(lua_State* L) {
    return luaboundary::guarded(
        L, "LuaLoadChunksFromZIP",
        [L]() -> int {
            LuaStack* stack = LuaStack::fromState(L);
            bool loaded = false;
            if (stack == nullptr) {
                cocos2d::log("LuaLoadChunksFromZIP: no engine Lua stack for this state");
            } else if (lua_type(L, 1) != LUA_TSTRING) {
                cocos2d::log("LuaLoadChunksFromZIP: expects the path of a zip package");
            } else {
                // The owned state keeps a copy of the path: the argument's text need not outlive the load.
                loaded = stack->loadZipPackage(L, lua_tostring(L, 1));
            }
            lua_pushboolean(L, loaded ? 1 : 0);
            return 1;
        },
        packageNotLoaded);
}
