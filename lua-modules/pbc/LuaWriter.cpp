// The writer functions: a message built field by field, then encoded. A repeated field gets one element
// per call; an optional singular field given its default value is not set, so it is not written. A
// field name the type does not have, or a field of a kind the writer cannot fill, is a Lua error.
#include "FieldAccess.h"
#include "LuaBuffers.h"
#include "LuaFunctions.h"
#include "LuaHandles.h"
#include "PrototypeOrder.h"

#include <climits>
#include <cstring>
#include <string>

namespace pbc::lua {

using google::protobuf::Message;

namespace {

using MessagePtr = std::shared_ptr<Message>;

const FieldDescriptor* fieldNamed(const Message& m, std::string_view name) {
    const FieldDescriptor* f = findField(m.GetDescriptor(), name);
    if (!f) fail("no field '" + std::string(name) + "' in " + m.GetDescriptor()->full_name());
    return f;
}

// Writes a 64-bit integer value (see FieldAccess.h) to the integer-like field of that name.
int writeIntegerField(WriterHandle* handle, std::string_view name, uint64_t value) {
    Message& m = live(handle);
    const FieldDescriptor* f = fieldNamed(m, name);
    if (!isInteger(f)) fail("field '" + std::string(name) + "' is not an integer field");
    writeInteger(m, f, value, true);
    return 0;
}

// Encodes the writer's message into a Lua-owned string, which it pushes.
std::string& encode(lua_State* L, WriterHandle* handle) {
    std::string& bytes = luaboundary::pushOwned<std::string>(L);
    const Message& m = live(handle); // read after the allocation above
    if (m.ByteSizeLong() > size_t(INT_MAX)) fail("the message is too large to encode");
    m.SerializePartialToString(&bytes);
    return bytes;
}

} // namespace

// _wmessage_new(env, typename) -> wmessage; an unknown type is a Lua error.
int writerNew(lua_State* L) {
    return protect(L, [&] {
        EnvHandle* envHandle = toHandle<EnvHandle>(L, 1, envMeta);
        const std::string_view typeName = stringArgument(L, 2);
        WriterHandle* handle = newHandle<WriterHandle>(L, writerMeta);
        Environment& env = live(envHandle);
        const google::protobuf::Descriptor* type = env.findMessage(typeName);
        if (!type) fail("unknown message type '" + std::string(typeName) + "'");
        std::unique_ptr<Message> message = env.newMessage(type);
        if (!message)
            fail("message type '" + std::string(typeName) + "' holds more than " +
                 std::to_string(maxPrototypeGroup) + " types that hold one another in a cycle");
        handle->message = MessagePtr(message.release(), [keep = envHandle->env](Message* m) { delete m; });
        return 1;
    });
}

// _wmessage_delete(wmessage): the pointers _wmessage_buffer gave for it stop being readable.
int writerDelete(lua_State* L) {
    toHandle<WriterHandle>(L, 1, writerMeta)->message.reset();
    forgetWriterRegions(L, 1);
    return 0;
}

int collectWriter(lua_State* L) {
    if (auto* handle = testHandle<WriterHandle>(L, 1, writerMeta)) handle->message.reset();
    return 0;
}

// _wmessage_integer(wm, field, n): n truncated to a 32-bit integer, sign-extended (int32, sint32, bool
// as 0 or 1, an enum by number).
int writerInteger(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const std::string_view name = stringArgument(L, 2);
        const double n = luaL_checknumber(L, 3);
        return writeIntegerField(handle, name, uint64_t(int64_t(int32_t(uint32_t(signedBits(n))))));
    });
}

// _wmessage_real(wm, field, x): a float or double field.
int writerReal(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const std::string_view name = stringArgument(L, 2);
        const double x = luaL_checknumber(L, 3);
        Message& m = live(handle);
        const FieldDescriptor* f = fieldNamed(m, name);
        if (!isReal(f)) fail("field '" + std::string(name) + "' is not a real field");
        writeReal(m, f, x, true);
        return 0;
    });
}

// _wmessage_string(wm, field, s): a string or bytes field, or an enum by its value name ("Write string
// error : <s>" for a name the enum does not have).
int writerString(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const std::string_view name = stringArgument(L, 2);
        const std::string_view value = stringArgument(L, 3);
        Message& m = live(handle);
        const FieldDescriptor* f = fieldNamed(m, name);
        if (isString(f)) {
            writeString(m, f, value, true);
            return 0;
        }
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_ENUM) {
            const google::protobuf::EnumValueDescriptor* v =
                f->enum_type()->FindValueByName(std::string(value));
            if (!v)
                fail("Write string error : " +
                     std::string(value.data(), strnlen(value.data(), value.size())));
            writeInteger(m, f, uint64_t(int64_t(v->number())), true);
            return 0;
        }
        fail("field '" + std::string(name) + "' is not a string field");
    });
}

// _wmessage_message(wm, field) -> a writer for a new element of a repeated message field, or for the
// sub-message of a singular one (the same one on every call). A sub-message deeper than maxMessageDepth
// below its root is a Lua error.
int writerMessage(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const std::string_view name = stringArgument(L, 2);
        WriterHandle* sub = newHandle<WriterHandle>(L, writerMeta);
        Message& m = live(handle);
        const FieldDescriptor* f = fieldNamed(m, name);
        if (!isMessage(f)) fail("field '" + std::string(name) + "' is not a message field");
        if (handle->depth >= maxMessageDepth)
            fail("field '" + std::string(name) + "': sub-messages nest at most " +
                 std::to_string(maxMessageDepth) + " deep");
        sub->message = MessagePtr(handle->message, writeMessage(m, f));
        sub->depth = handle->depth + 1;
        return 1;
    });
}

// _wmessage_int32(wm, field, lud): the value of a light userdata as 32 bits (fixed32).
int writerInt32(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const std::string_view name = stringArgument(L, 2);
        if (!lua_islightuserdata(L, 3)) return luaL_error(L, "Need a lightuserdata for int32");
        const uint32_t value = uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 3)));
        return writeIntegerField(handle, name, value);
    });
}

// _wmessage_int64(wm, field, v): v is 8 bytes (low word, high word, host order) or a light userdata
// whose value is the 64 bits (fixed64).
int writerInt64(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const std::string_view name = stringArgument(L, 2);
        uint64_t value = 0;
        if (lua_type(L, 3) == LUA_TSTRING) {
            size_t length;
            const char* bytes = lua_tolstring(L, 3, &length);
            if (length != 8) return luaL_error(L, "Need an 8 length string for int64");
            uint32_t words[2];
            std::memcpy(words, bytes, sizeof words);
            value = uint64_t(words[0]) | uint64_t(words[1]) << 32;
        } else if (lua_islightuserdata(L, 3)) {
            value = uint64_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 3)));
        } else {
            return luaL_error(L, "Need an int64 type");
        }
        return writeIntegerField(handle, name, value);
    });
}

// _wmessage_int52(wm, field, x): x toward zero as a 64-bit integer (int64, sint64).
int writerInt52(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const std::string_view name = stringArgument(L, 2);
        const double x = luaL_checknumber(L, 3);
        return writeIntegerField(handle, name, signedBits(x));
    });
}

// _wmessage_uint52(wm, field, x): x as an unsigned 64-bit integer; a negative x is a Lua error.
int writerUInt52(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const std::string_view name = stringArgument(L, 2);
        const double x = luaL_checknumber(L, 3);
        if (x < 0) return luaL_error(L, "negative number : %f passed to unsigned field", x);
        return writeIntegerField(handle, name, unsignedBits(x));
    });
}

// _wmessage_buffer(wm) -> pointer, length: the encoded bytes, readable by this module's decoders until
// the writer is deleted or collected.
int writerBuffer(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const int scratch = lua_gettop(L) + 1;
        const std::string& bytes = encode(L, handle);
        void* region = pushRegion(L, bytes);
        const double length = double(bytes.size());
        keepWithWriter(L, 1);
        luaboundary::destroyOwned<std::string>(L, scratch);
        lua_pushlightuserdata(L, region);
        lua_pushnumber(L, length);
        return 2;
    });
}

// _wmessage_buffer_string(wm) -> the encoded bytes.
int writerBufferString(lua_State* L) {
    return protect(L, [&] {
        WriterHandle* handle = toHandle<WriterHandle>(L, 1, writerMeta);
        const int scratch = lua_gettop(L) + 1;
        const std::string& bytes = encode(L, handle);
        lua_pushlstring(L, bytes.data(), bytes.size());
        luaboundary::destroyOwned<std::string>(L, scratch);
        return 1;
    });
}

} // namespace pbc::lua
