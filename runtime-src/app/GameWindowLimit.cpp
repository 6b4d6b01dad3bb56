#include "GameWindowLimit.h"

#include "GameWindowCodeWords.h"

#include "lua/LuaEngine.h"
#include "lua/LuaProtected.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t longestCodeWord = [] {
    std::size_t longest = 0;
    for (const GameWindowCodeWord& entry : gameWindowCodeWords)
        longest = std::max(longest, entry.word.size());
    return longest;
}();

// What the protected read found: the text of client_num when it is a string or a number and no longer
// than the longest code word (a longer text can name none).
struct ClientNumText {
    char text[longestCodeWord + 1];
    std::size_t length;
    bool usable;
};

// Runs as a protected call. The read goes through a metatable that config/client.lua may have put on the
// globals, and such a metatable may raise (a "strict" _G), as may turning a number into text; the
// protected call turns either into no value.
int readClientNum(lua_State* L) {
    auto* result = static_cast<ClientNumText*>(lua_touserdata(L, 1));
    lua_getfield(L, LUA_GLOBALSINDEX, "client_num");
    const int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return 0;
    std::size_t length = 0;
    // A number becomes its text.
    const char* text = lua_tolstring(L, -1, &length);
    if (text == nullptr || length > longestCodeWord) return 0;
    std::memcpy(result->text, text, length);
    result->length = length;
    result->usable = true;
    return 0;
}

} // namespace

int gameWindowsAllowedFor(const std::string& codeWord) {
    for (const GameWindowCodeWord& entry : gameWindowCodeWords) {
        // A limit outside 1 to 20 counts as one.
        if (entry.word == codeWord) return entry.windows >= 1 && entry.windows <= 20 ? entry.windows : 1;
    }
    return 1;
}

int readGameWindowLimit(LuaEngine* engine) {
    if (engine->executeScriptFile("config/client.lua") != 0) return 1;
    lua_State* L = engine->getLuaStack()->getLuaState();
    ClientNumText found{};
    if (!luaprotected::run(L, readClientNum, &found, "reading client_num")) return 1;
    const std::string codeWord = found.usable ? std::string(found.text, found.length) : std::string();
    return codeWord.empty() ? 1 : gameWindowsAllowedFor(codeWord);
}
