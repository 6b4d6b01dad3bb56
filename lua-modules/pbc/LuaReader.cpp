// The reader functions: a message decoded once, then read field by field. `idx` counts the elements of
// a repeated field from 0 and is ignored for a singular one; an element past the end reads as nil. A
// singular field that is absent reads as its default. A field name the type does not have, or a field
// of a kind the reader cannot give, is a Lua error.
#include "FieldAccess.h"
#include "LuaBuffers.h"
#include "LuaFunctions.h"
#include "LuaHandles.h"

#include <cstring>

namespace pbc::lua {

using google::protobuf::Message;

namespace {

using MessagePtr = std::shared_ptr<const Message>;

struct Field {
    const FieldDescriptor* descriptor; // null when the element does not exist
    int index;
};

// The field and element that arguments 2 and 3 name, after converting them; nothing is allocated after
// the handle is read.
Field fieldArgument(const Message& m, std::string_view name, double index) {
    const FieldDescriptor* f = findField(m.GetDescriptor(), name);
    if (!f) fail("no field '" + std::string(name) + "' in " + m.GetDescriptor()->full_name());
    if (!hasElement(m, f, index)) return {nullptr, 0};
    return {f, elementIndex(f, index)};
}

// Reads the scalar field and element that arguments 2 and 3 name and pushes read(...)'s value with
// push; nil for an element that does not exist. isKind says which fields the reader takes, kind names
// them in the error.
template <class Read, class Push>
int readScalar(lua_State* L, bool (*isKind)(const FieldDescriptor*), const char* kind, Read read, Push push) {
    return protect(L, [&] {
        ReaderHandle* handle = toHandle<ReaderHandle>(L, 1, readerMeta);
        const std::string_view name = stringArgument(L, 2);
        const double index = luaL_optnumber(L, 3, 0);
        const Message& m = live(handle);
        const Field field = fieldArgument(m, name, index);
        if (!field.descriptor) {
            lua_pushnil(L);
            return 1;
        }
        if (!isKind(field.descriptor)) fail("field '" + std::string(name) + "' is not " + kind);
        push(L, read(m, field.descriptor, field.index)); // the value is copied before Lua allocates
        return 1;
    });
}

// Reads an integer-like field and pushes it as `push` converts its 64 bits.
template <class Push> int readIntegerAs(lua_State* L, Push push) {
    return readScalar(L, isInteger, "an integer field", readInteger, push);
}

} // namespace

// _rmessage_new(env, typename, data) or (env, typename, pointer, length) -> rmessage, or nothing when the
// type is unknown ("Proto not found") or the data does not decode ("decode context error").
int readerNew(lua_State* L) {
    return protect(L, [&] {
        EnvHandle* envHandle = toHandle<EnvHandle>(L, 1, envMeta);
        const std::string_view typeName = stringArgument(L, 2);
        const std::string_view data = dataArgument(L, 3);
        ReaderHandle* handle = newHandle<ReaderHandle>(L, readerMeta);
        Environment& env = live(envHandle);
        const google::protobuf::Descriptor* type = env.findMessage(typeName);
        if (!type) {
            env.lastError = "Proto not found";
            return 0;
        }
        std::unique_ptr<Message> message = env.newMessage(type);
        if (!message) {
            env.lastError = "Proto not found"; // its types cannot be built
            return 0;
        }
        if (!parseMessage(*message, data)) {
            env.lastError = "decode context error";
            return 0;
        }
        // The root keeps the environment: its default instances and types.
        handle->message =
            MessagePtr(message.release(), [keep = envHandle->env](const Message* m) { delete m; });
        return 1;
    });
}

// _rmessage_delete(rmessage)
int readerDelete(lua_State* L) {
    toHandle<ReaderHandle>(L, 1, readerMeta)->message.reset();
    return 0;
}

int collectReader(lua_State* L) {
    if (auto* handle = testHandle<ReaderHandle>(L, 1, readerMeta)) handle->message.reset();
    return 0;
}

// _rmessage_integer(rm, field, idx) -> the low 32 bits as a signed number (an enum's number).
int readerInteger(lua_State* L) {
    return readIntegerAs(L,
                         [](lua_State* L, uint64_t v) { lua_pushnumber(L, double(int32_t(uint32_t(v)))); });
}

// _rmessage_int32(rm, field, idx) -> the low 32 bits as the value of a light userdata (fixed32).
int readerInt32(lua_State* L) {
    return readIntegerAs(L, [](lua_State* L, uint64_t v) {
        lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(uint32_t(v))));
    });
}

// _rmessage_int64(rm, field, idx) -> 8 bytes: the low 32-bit word, then the high one, in host order.
int readerInt64(lua_State* L) {
    return readIntegerAs(L, [](lua_State* L, uint64_t v) {
        const uint32_t words[2] = {uint32_t(v), uint32_t(v >> 32)};
        char bytes[8];
        std::memcpy(bytes, words, sizeof bytes);
        lua_pushlstring(L, bytes, sizeof bytes);
    });
}

// _rmessage_int52 / _rmessage_uint52(rm, field, idx) -> the 64-bit value, signed / unsigned, as a number.
int readerInt52(lua_State* L) {
    return readIntegerAs(L, [](lua_State* L, uint64_t v) { lua_pushnumber(L, double(int64_t(v))); });
}

int readerUInt52(lua_State* L) {
    return readIntegerAs(L, [](lua_State* L, uint64_t v) { lua_pushnumber(L, double(v)); });
}

// _rmessage_real(rm, field, idx) -> a float or double field's value.
int readerReal(lua_State* L) {
    return readScalar(L, isReal, "a real field", readReal,
                      [](lua_State* L, double v) { lua_pushnumber(L, v); });
}

// _rmessage_string(rm, field, idx) -> a string or bytes field's value; an enum's value name.
int readerString(lua_State* L) {
    struct Pin {
        MessagePtr message;
        std::string scratch;
    };
    return protect(L, [&] {
        ReaderHandle* handle = toHandle<ReaderHandle>(L, 1, readerMeta);
        const std::string_view name = stringArgument(L, 2);
        const double index = luaL_optnumber(L, 3, 0);
        // The text pushed below lives in the message or in its types.
        Pin& pinned = luaboundary::pushOwned<Pin>(L);
        pinned.message = handle->message; // read after the pin's allocation
        if (!pinned.message) fail("the message has been deleted");
        const Message& m = *pinned.message;
        const Field field = fieldArgument(m, name, index);
        if (!field.descriptor) {
            lua_pushnil(L);
            return 1;
        }
        const FieldDescriptor* f = field.descriptor;
        if (isString(f)) {
            const std::string& value = readString(m, f, field.index, pinned.scratch);
            lua_pushlstring(L, value.data(), value.size());
            return 1;
        }
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_ENUM) {
            const int number = int32_t(uint32_t(readInteger(m, f, field.index)));
            const google::protobuf::EnumValueDescriptor* value = f->enum_type()->FindValueByNumber(number);
            if (value)
                lua_pushlstring(L, value->name().data(), value->name().size());
            else
                lua_pushnil(L);
            return 1;
        }
        fail("field '" + std::string(name) + "' is not a string field");
    });
}

// _rmessage_message(rm, field, idx) -> the sub-message, owned with its root; an absent singular field
// gives the type's empty instance. An unknown field name gives a NULL light userdata, as pbc does (no
// function takes it for a message).
int readerMessage(lua_State* L) {
    return protect(L, [&] {
        ReaderHandle* handle = toHandle<ReaderHandle>(L, 1, readerMeta);
        const std::string_view name = stringArgument(L, 2);
        const double index = luaL_optnumber(L, 3, 0);
        ReaderHandle* sub = newHandle<ReaderHandle>(L, readerMeta);
        const Message& m = live(handle);
        const FieldDescriptor* f = findField(m.GetDescriptor(), name);
        if (!f) {
            lua_pushlightuserdata(L, nullptr);
            return 1;
        }
        if (!isMessage(f)) fail("field '" + std::string(name) + "' is not a message field");
        if (!hasElement(m, f, index)) {
            lua_pushnil(L);
            return 1;
        }
        sub->message = MessagePtr(handle->message, &readMessage(m, f, elementIndex(f, index)));
        return 1;
    });
}

// _rmessage_size(rm, field) -> the elements of a repeated field, 1 or 0 for a singular one set or not,
// 0 for a name the type does not have.
int readerSize(lua_State* L) {
    return protect(L, [&] {
        ReaderHandle* handle = toHandle<ReaderHandle>(L, 1, readerMeta);
        const std::string_view name = stringArgument(L, 2);
        const Message& m = live(handle);
        const FieldDescriptor* f = findField(m.GetDescriptor(), name);
        lua_pushinteger(L, f ? fieldSize(m, f) : 0);
        return 1;
    });
}

} // namespace pbc::lua
