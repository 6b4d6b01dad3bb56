#include "lua_om_extand.h"

#include "GameTable.h"
#include "OddsRequest.h"
#include "om_extand.h"

#include "LuaBoundary.h"
#include "base/Log.h"
#include "lua/LuaBasicConversions.h"

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The bindings follow lua-support/LuaBoundary.h: C++ state that lives across Lua calls (any of which
// can run a script's finalizer, and so raise) is Lua-owned, and bodies run in luaboundary::guarded.
// luaL_error and tolua_error are raised only where no C++ object with a destructor is alive.
int wrongArgumentCount(lua_State* L, const char* name, int given, int expected) {
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n ", name, given, expected);
}

int invalidArguments(lua_State* L, const char* message) {
    tolua_error(L, message, nullptr);
    return 0;
}

// The arguments follow the class table of a colon call.
int argumentCount(lua_State* L) {
    return lua_gettop(L) - 1;
}

void pushString(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
}

// What selectFile and selectPhone hold across Lua calls.
struct DialogCall {
    std::string filter;
    std::string path;
};

struct UncompressCall {
    std::string zipPath;
    std::string destination;
};

// What an odds request holds while it reads the game table and pushes the answer.
struct OutsCall {
    GameTable table;
    OddsRequest request;
    odds::OutsMap outs;
};

struct WinRateCall {
    GameTable table;
    OddsRequest request;
    WinRateAnswer answer;
};

// The game table at the stack index, as the engine's request. False when it cannot be read.
bool readOddsRequest(lua_State* L, int index, GameTable& table, OddsRequest& request) {
    return readGameTable(L, index, table) && deriveOddsRequest(table, request);
}

// A table of more players than the deck deals to must repeat cards; the engine would take it and could
// hold the main thread for seconds to minutes (the runner-runner search of 3,000 repeated players runs
// for more than a minute). Such a table gets the empty answer of a refused request at once, logged.
bool withinPlayerLimit(const OddsRequest& request, std::size_t limit, const char* name) {
    if (request.players.size() <= limit) return true;
    cocos2d::log("%s: %zu players, more than the %zu the game's deck deals to; empty answer", name,
                 request.players.size(), limit);
    return false;
}

// The game table is the last argument; without one there is nothing to read.
int gameTableIndex(lua_State* L) {
    const int index = lua_gettop(L);
    return index > 0 && lua_istable(L, index) ? index : 0;
}

// An odds request that could not be answered (running out of memory with a huge request) gets no value,
// as an unreadable one does.
int noAnswer(lua_State*, const char* where, const char* what) {
    cocos2d::log("%s: the request could not be answered: %s", where, what);
    return 0;
}

void pushOutsRecord(lua_State* L, const odds::OutsRecord& record) {
    lua_createtable(L, 0, 4);
    lua_pushstring(L, "win_outs");
    ccvector_int_to_luaval(L, record.winOuts);
    lua_settable(L, -3);
    lua_pushstring(L, "chop_outs");
    ccvector_int_to_luaval(L, record.chopOuts);
    lua_settable(L, -3);
    lua_pushstring(L, "is_lead");
    lua_pushnumber(L, record.leadStatus);
    lua_settable(L, -3);
    lua_pushstring(L, "is_river_has_outs");
    lua_pushboolean(L, record.riverHasOuts);
    lua_settable(L, -3);
}

// A thread that cannot start ends the process through std::terminate here rather than sending the
// exception into Lua; ending the process is what the call is for.
void crashNow(bool inThread) noexcept {
    om_extand::debugCrash(inThread);
}

} // namespace

int lua_om_extand_selectFile(lua_State* L) {
    const int argc = argumentCount(L);
    if (argc != 1) return wrongArgumentCount(L, "om_extand:selectFile", argc, 1);
    return luaboundary::guarded(L, "om_extand:selectFile", [L]() -> int {
        DialogCall& call = luaboundary::pushOwned<DialogCall>(L);
        const int owned = lua_gettop(L);
        if (!luaval_to_std_string(L, 2, &call.filter, "om_extand:selectFile")) {
            luaboundary::destroyOwned<DialogCall>(L, owned);
            return invalidArguments(L, "invalid arguments in function 'lua_om_extand_selectFile'");
        }
        call.path = om_extand::selectFile(call.filter);
        pushString(L, call.path);
        luaboundary::destroyOwned<DialogCall>(L, owned);
        return 1;
    });
}

int lua_om_extand_openSignalCrash(lua_State* L) {
    const int argc = argumentCount(L);
    if (argc != 0 && argc != 1) return wrongArgumentCount(L, "om_extand:openSignalCrash", argc, 0);
    int signalNumber = 11;
    if (argc == 1 && !luaval_to_int32(L, 2, &signalNumber, "om_extand:openSignalCrash")) {
        return invalidArguments(L, "invalid arguments in function 'lua_om_extand_openSignalCrash'");
    }
    om_extand::openSignalCrash(signalNumber);
    lua_settop(L, 1);
    return 1;
}

int lua_om_extand_selectPhone(lua_State* L) {
    const int argc = argumentCount(L);
    if (argc != 0) return wrongArgumentCount(L, "om_extand:selectPhone", argc, 0);
    return luaboundary::guarded(L, "om_extand:selectPhone", [L]() -> int {
        DialogCall& call = luaboundary::pushOwned<DialogCall>(L);
        const int owned = lua_gettop(L);
        call.path = om_extand::selectPhone();
        pushString(L, call.path);
        luaboundary::destroyOwned<DialogCall>(L, owned);
        return 1;
    });
}

int lua_om_extand_debugCrash(lua_State* L) {
    const int argc = argumentCount(L);
    if (argc != 0 && argc != 1) return wrongArgumentCount(L, "om_extand:debugCrash", argc, 0);
    bool inThread = false;
    if (argc == 1 && !luaval_to_boolean(L, 2, &inThread, "om_extand:debugCrash")) {
        return invalidArguments(L, "invalid arguments in function 'lua_om_extand_debugCrash'");
    }
    crashNow(inThread);
    lua_settop(L, 1);
    return 1;
}

int lua_om_extand_haveSetScreenOn(lua_State* L) {
    const int argc = argumentCount(L);
    if (argc != 0) return wrongArgumentCount(L, "om_extand:haveSetScreenOn", argc, 0);
    tolua_pushboolean(L, om_extand::haveSetScreenOn());
    return 1;
}

int lua_om_extand_needOffJit(lua_State* L) {
    const int argc = argumentCount(L);
    if (argc != 0) return wrongArgumentCount(L, "om_extand:needOffJit", argc, 0);
    tolua_pushboolean(L, om_extand::needOffJit());
    return 1;
}

int lua_om_extand_uncompressDir(lua_State* L) {
    const int argc = argumentCount(L);
    if (argc != 2) return wrongArgumentCount(L, "om_extand:uncompressDir", argc, 2);
    return luaboundary::guarded(L, "om_extand:uncompressDir", [L]() -> int {
        UncompressCall& call = luaboundary::pushOwned<UncompressCall>(L);
        const int owned = lua_gettop(L);
        // Both are converted before either answer is looked at.
        const bool zipPathConverted = luaval_to_std_string(L, 2, &call.zipPath, "om_extand:uncompressDir");
        const bool destinationConverted =
            luaval_to_std_string(L, 3, &call.destination, "om_extand:uncompressDir");
        if (!zipPathConverted || !destinationConverted) {
            luaboundary::destroyOwned<UncompressCall>(L, owned);
            return invalidArguments(L, "invalid arguments in function 'lua_om_extand_uncompressDir'");
        }
        const bool extracted = om_extand::uncompressDir(call.zipPath, call.destination);
        luaboundary::destroyOwned<UncompressCall>(L, owned);
        tolua_pushboolean(L, extracted);
        return 1;
    });
}

int lua_om_extand_getOuts(lua_State* L) {
    const int gameTable = gameTableIndex(L);
    if (gameTable == 0) return 0;
    return luaboundary::guarded(
        L, "om_extand:getOuts",
        [L, gameTable]() -> int {
            OutsCall& call = luaboundary::pushOwned<OutsCall>(L);
            const int owned = lua_gettop(L);
            if (!readOddsRequest(L, gameTable, call.table, call.request)) {
                luaboundary::destroyOwned<OutsCall>(L, owned);
                return 0;
            }
            const std::size_t limit = odds::playerLimit(odds::handRuleFor(call.request.flags));
            if (withinPlayerLimit(call.request, limit, "om_extand:getOuts"))
                call.outs = answerOuts(call.request);
            lua_createtable(L, 0, static_cast<int>(call.outs.size()));
            for (const auto& [uid, record] : call.outs) {
                lua_pushnumber(L, static_cast<lua_Number>(uid));
                pushOutsRecord(L, record);
                lua_settable(L, -3);
            }
            luaboundary::destroyOwned<OutsCall>(L, owned);
            return 1;
        },
        noAnswer);
}

int lua_om_extand_getWinRate(lua_State* L) {
    const int gameTable = gameTableIndex(L);
    if (gameTable == 0) return 0;
    return luaboundary::guarded(
        L, "om_extand:getWinRate",
        [L, gameTable]() -> int {
            WinRateCall& call = luaboundary::pushOwned<WinRateCall>(L);
            const int owned = lua_gettop(L);
            if (!readOddsRequest(L, gameTable, call.table, call.request)) {
                luaboundary::destroyOwned<WinRateCall>(L, owned);
                return 0;
            }
            const std::size_t limit = odds::playerLimit(odds::gameVariantOf(call.request.flags));
            if (withinPlayerLimit(call.request, limit, "om_extand:getWinRate"))
                call.answer = answerWinRates(call.request);
            const std::vector<int32_t>& rates = call.answer.rates;
            const std::vector<int32_t>& uids = call.answer.uids;
            lua_createtable(L, 0, static_cast<int>(rates.size()));
            // A later player with the same uid overwrites the earlier one's rate.
            for (std::size_t i = 0; i < rates.size() && i < uids.size(); ++i) {
                lua_pushnumber(L, uids[i]);
                lua_pushnumber(L, rates[i]);
                lua_settable(L, -3);
            }
            luaboundary::destroyOwned<WinRateCall>(L, owned);
            return 1;
        },
        noAnswer);
}

const luaL_Reg om_extand_functions[9] = {
    {"selectFile", lua_om_extand_selectFile},           {"openSignalCrash", lua_om_extand_openSignalCrash},
    {"selectPhone", lua_om_extand_selectPhone},         {"debugCrash", lua_om_extand_debugCrash},
    {"haveSetScreenOn", lua_om_extand_haveSetScreenOn}, {"needOffJit", lua_om_extand_needOffJit},
    {"uncompressDir", lua_om_extand_uncompressDir},     {"getOuts", lua_om_extand_getOuts},
    {"getWinRate", lua_om_extand_getWinRate},
};

int lua_register_om_extand_om_extand(lua_State* L) {
    tolua_usertype(L, "om_extand");
    tolua_cclass(L, "om_extand", "om_extand", "cc.Ref", nullptr);
    tolua_beginmodule(L, "om_extand");
    for (const luaL_Reg& function : om_extand_functions) tolua_function(L, function.name, function.func);
    tolua_endmodule(L);
    g_luaType[typeid(om_extand).name()] = "om_extand";
    g_typeCast["om_extand"] = "om_extand";
    return 1;
}

int register_all_om_extand(lua_State* L) {
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    lua_register_om_extand_om_extand(L);
    tolua_endmodule(L);
    return 1;
}
