// The environment functions: type registry, type queries, the last error and the gc object.
#include "LuaFunctions.h"
#include "LuaHandles.h"

namespace pbc::lua {

using google::protobuf::FieldDescriptor;

// _env_new() -> env, a registry that already knows descriptor.proto.
int envNew(lua_State* L) {
    return protect(L, [&] {
        EnvHandle* handle = newHandle<EnvHandle>(L, envMeta);
        handle->env = std::make_shared<Environment>();
        return 1;
    });
}

// _env_register(env, bytes): registers a serialized FileDescriptorSet; raises "register fail" when it
// cannot, _last_error saying why.
int envRegister(lua_State* L) {
    return protect(L, [&] {
        EnvHandle* handle = toHandle<EnvHandle>(L, 1, envMeta);
        const std::string_view data = stringArgument(L, 2);
        if (!live(handle).registerSet(data)) return luaL_error(L, "register fail");
        return 0;
    });
}

// _env_type(env, typename) -> whether the message type exists.
// _env_type(env, typename, field) -> the field's type code (0 when the type or the field is unknown) and,
// for an enum or message field, the full name of its type.
int envType(lua_State* L) {
    return protect(L, [&] {
        EnvHandle* handle = toHandle<EnvHandle>(L, 1, envMeta);
        const std::string_view typeName = stringArgument(L, 2);
        const bool withField = !lua_isnoneornil(L, 3);
        const std::string_view fieldName = withField ? stringArgument(L, 3) : std::string_view();
        const Environment& env = *pin(L, handle); // the type name pushed below lives in it
        const google::protobuf::Descriptor* type = env.findMessage(typeName);
        if (!withField) {
            lua_pushboolean(L, type != nullptr);
            return 1;
        }
        const FieldDescriptor* field = type ? findField(type, fieldName) : nullptr;
        lua_pushinteger(L, field ? env.typeCode(field) : typeUnknown);
        if (!field) return 1;
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_ENUM) {
            const std::string& name = field->enum_type()->full_name();
            lua_pushlstring(L, name.data(), name.size());
            return 2;
        }
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            const std::string& name = field->message_type()->full_name();
            lua_pushlstring(L, name.data(), name.size());
            return 2;
        }
        return 1;
    });
}

// _env_enum_id(env, enum_fullname, value_name) -> the value's number, or nothing.
int envEnumId(lua_State* L) {
    return protect(L, [&] {
        EnvHandle* handle = toHandle<EnvHandle>(L, 1, envMeta);
        const std::string_view enumName = stringArgument(L, 2);
        const std::string_view valueName = stringArgument(L, 3);
        const google::protobuf::EnumDescriptor* type = live(handle).findEnum(enumName);
        const google::protobuf::EnumValueDescriptor* value =
            type ? type->FindValueByName(std::string(valueName)) : nullptr;
        if (!value) return 0;
        lua_pushinteger(L, value->number());
        return 1;
    });
}

// _last_error(env) -> the last registration or decoding error; reading it clears it.
int lastError(lua_State* L) {
    return protect(L, [&] {
        EnvHandle* handle = toHandle<EnvHandle>(L, 1, envMeta);
        Environment& env = *pin(L, handle);
        lua_pushlstring(L, env.lastError.data(), env.lastError.size());
        env.lastError.clear();
        return 1;
    });
}

// _gc(env) -> a gc object. Collecting it (or calling its __gc) deletes the patterns and readers handed
// to it with _add_pattern and _add_rmessage, then the environment's handle. Its table of those handles
// is the userdata's environment: [1] the env, then the handles.
int gcNew(lua_State* L) {
    return protect(L, [&] {
        live(toHandle<EnvHandle>(L, 1, envMeta));
        lua_newuserdata(L, 0);
        luaL_getmetatable(L, gcMeta);
        lua_setmetatable(L, -2);
        lua_createtable(L, 4, 0);
        lua_pushvalue(L, 1);
        lua_rawseti(L, -2, 1);
        lua_setfenv(L, -2);
        return 1;
    });
}

int gcCollect(lua_State* L) {
    luaL_checkudata(L, 1, gcMeta);
    lua_getfenv(L, 1);
    if (!lua_istable(L, -1)) return 0;
    const int count = int(lua_objlen(L, -1));
    for (int i = 2; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        if (auto* reader = testHandle<ReaderHandle>(L, -1, readerMeta)) reader->message.reset();
        if (auto* pattern = testHandle<PatternHandle>(L, -1, patternMeta)) pattern->pattern.reset();
        lua_pop(L, 1);
    }
    lua_rawgeti(L, -1, 1);
    if (auto* env = testHandle<EnvHandle>(L, -1, envMeta)) env->env.reset();
    return 0;
}

namespace {
int addToGc(lua_State* L, const char* meta) {
    luaL_checkudata(L, 1, gcMeta);
    luaL_checkudata(L, 2, meta);
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    return 0;
}
} // namespace

// _add_pattern(gc, pattern), _add_rmessage(gc, rmessage): the gc object deletes the handle when it goes.
int addPattern(lua_State* L) {
    return addToGc(L, patternMeta);
}

int addReader(lua_State* L) {
    return addToGc(L, readerMeta);
}

int collectEnv(lua_State* L) {
    if (auto* handle = testHandle<EnvHandle>(L, 1, envMeta)) handle->env.reset();
    return 0;
}

} // namespace pbc::lua
