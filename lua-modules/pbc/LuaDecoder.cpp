// _decode(env, callback, target, typename, data) or (..., typename, pointer, length) -> boolean
//
// Decodes one message into the table `target`, field occurrence by field occurrence in wire order:
// a singular field is set (the last occurrence wins), a repeated one is appended to the array at its
// name (created on first use). Values: int32/sint32 and int64/sint64 as signed numbers, uint32/uint64
// unsigned, float/double numbers, bool a boolean, an enum its value name (an unknown number leaves the
// field out), string/bytes strings, fixed64/sfixed64 8 bytes (low word first, host order),
// fixed32/sfixed32 a light userdata, and a sub-message whatever callback(typename, bytes) returns.
// Fields are set raw, past any metatable. On failure answers false with the target perhaps partly
// filled; _last_error says "Proto not found" or "decode context error".
#include "FieldAccess.h"
#include "LuaBuffers.h"
#include "LuaFunctions.h"
#include "LuaHandles.h"

#include <cstring>

namespace pbc::lua {

namespace {

constexpr int callbackIndex = 2;
constexpr int targetIndex = 3;

void pushString(lua_State* L, const std::string& s) {
    lua_pushlstring(L, s.data(), s.size());
}

// Pushes the Lua value of one occurrence; false when there is none (an unknown enum number).
bool pushValue(lua_State* L, const FieldDescriptor* f, const WireValue& v) {
    switch (f->type()) {
    case FieldDescriptor::TYPE_MESSAGE:
        lua_pushvalue(L, callbackIndex);
        pushString(L, f->message_type()->full_name());
        lua_pushlstring(L, v.bytes.data(), v.bytes.size());
        lua_call(L, 2, 1);
        return true;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES:
        lua_pushlstring(L, v.bytes.data(), v.bytes.size());
        return true;
    case FieldDescriptor::TYPE_FLOAT:
    case FieldDescriptor::TYPE_DOUBLE:
        lua_pushnumber(L, realFromWire(f, v.bits));
        return true;
    case FieldDescriptor::TYPE_BOOL:
        lua_pushboolean(L, v.bits != 0);
        return true;
    case FieldDescriptor::TYPE_ENUM: {
        const auto* value = f->enum_type()->FindValueByNumber(int32_t(uint32_t(v.bits)));
        if (!value) return false;
        pushString(L, value->name());
        return true;
    }
    case FieldDescriptor::TYPE_FIXED32:
    case FieldDescriptor::TYPE_SFIXED32:
        lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(uint32_t(v.bits))));
        return true;
    case FieldDescriptor::TYPE_FIXED64:
    case FieldDescriptor::TYPE_SFIXED64: {
        const uint32_t words[2] = {uint32_t(v.bits), uint32_t(v.bits >> 32)};
        char bytes[8];
        std::memcpy(bytes, words, sizeof bytes);
        lua_pushlstring(L, bytes, sizeof bytes);
        return true;
    }
    case FieldDescriptor::TYPE_UINT32:
    case FieldDescriptor::TYPE_UINT64:
        lua_pushnumber(L, double(integerFromWire(f, v.bits)));
        return true;
    default: // int32, int64, sint32, sint64
        lua_pushnumber(L, double(int64_t(integerFromWire(f, v.bits))));
        return true;
    }
}

// Stores the value on top of the stack at the field's name in the target.
void store(lua_State* L, const FieldDescriptor* f) {
    pushString(L, f->name());
    if (!f->is_repeated()) {
        lua_insert(L, -2);
        lua_rawset(L, targetIndex);
        return;
    }
    lua_pushvalue(L, -1);
    lua_rawget(L, targetIndex);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        lua_rawset(L, targetIndex);
    }
    // value, name, array
    lua_pushvalue(L, -3);
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    lua_pop(L, 3);
}

} // namespace

int decode(lua_State* L) {
    return protect(L, [&] {
        EnvHandle* handle = toHandle<EnvHandle>(L, 1, envMeta);
        luaL_checktype(L, callbackIndex, LUA_TFUNCTION);
        luaL_checktype(L, targetIndex, LUA_TTABLE);
        const std::string_view typeName = stringArgument(L, 4);
        const std::string_view data = dataArgument(L, 5); // its string or region stays on the stack
        luaL_checkstack(L, 12, "decoding");
        // Field names, enum names and type names live in the environment; the callback may delete it.
        Environment& env = *pin(L, handle);
        const google::protobuf::Descriptor* type = env.findMessage(typeName);
        if (!type) {
            env.lastError = "Proto not found";
            lua_pushboolean(L, 0);
            return 1;
        }
        const bool ok = scanMessage(type, data, [&](const FieldDescriptor* f, const WireValue& v) {
            if (pushValue(L, f, v)) store(L, f);
            return true;
        });
        if (!ok) env.lastError = "decode context error";
        lua_pushboolean(L, ok);
        return 1;
    });
}

} // namespace pbc::lua
