// The "pb" module of the protocol-buffer runtime that generated Lua message code calls: varint and
// fixed-width encoders that hand their bytes to a write function, decoders that read from a string at a
// 0-based position and return the value and the next position, zigzag helpers, and IOString, a byte
// buffer of at most 65535 bytes to serialize into (metatable "protobuf.IOString").
//
//   varint_encoder(write, n)        signed_varint_encoder(write, n)     write(bytes) gets the varint of n
//   read_tag(s, pos)                 -> tag bytes, next pos
//   varint_decoder(s, pos)           -> unsigned value, next pos
//   signed_varint_decoder(s, pos)    -> signed 64-bit value, next pos
//   zig_zag_encode32/64(n), zig_zag_decode32/64(n)
//   struct_pack(write, fmt, n)       fmt the byte code of 'i','I' (32-bit), 'q','Q' (64-bit), 'f', 'd';
//   struct_unpack(fmt, s, pos)       -> value                            little endian
//   new_iostring()                   -> IOString with write(s), sub(i, j), clear(), __tostring and __len
// Positions are 0-based byte offsets, read as integers toward zero. Values are Lua numbers, so 64-bit
// integers beyond 2^53 lose precision. Reading past the end of the string raises an error.
#include "LuaModules.h"
#include "WireFormat.h"

#include <bit>
#include <cmath>
#include <cstring>

extern "C" {
#include <lauxlib.h>
}

namespace {

constexpr const char* ioStringMeta = "protobuf.IOString";

// The bytes live in the userdata itself and never move, so a finalizer that writes to the buffer while
// its bytes are being copied into a Lua string cannot pull them away.
constexpr size_t ioStringCapacity = 65535;

struct IOString {
    size_t size;
    char data[ioStringCapacity];
};

IOString* checkIOString(lua_State* L, int index) {
    return static_cast<IOString*>(luaL_checkudata(L, index, ioStringMeta));
}

// Hands encoded bytes to the writer at `index`, called once with them as one string.
void emit(lua_State* L, int index, const void* bytes, size_t len) {
    lua_pushvalue(L, index);
    lua_pushlstring(L, static_cast<const char*>(bytes), len);
    lua_call(L, 1, 0);
}

// A position argument as the release reads it, an integer toward zero (0.7 is 0); NaN stays NaN.
lua_Number checkPosition(lua_State* L, int index) {
    return std::trunc(luaL_checknumber(L, index));
}

// The bytes of the string at `bufferIndex` from the 0-based position at `posIndex`, which must lie within
// it (its end included); `pos` and `left` get the position and the bytes left.
const unsigned char* checkBuffer(lua_State* L, int bufferIndex, int posIndex, lua_Number& pos, size_t& left) {
    size_t len;
    const char* s = luaL_checklstring(L, bufferIndex, &len);
    pos = checkPosition(L, posIndex);
    luaL_argcheck(L, pos >= 0 && pos <= lua_Number(len), posIndex, "position outside the buffer");
    left = len - size_t(pos);
    return reinterpret_cast<const unsigned char*>(s) + size_t(pos);
}

int encodeVarint(lua_State* L) {
    unsigned char bytes[pbwire::maxVarintSize];
    const size_t n = pbwire::encodeVarint(pbwire::integerBits(luaL_checknumber(L, 2)), bytes);
    emit(L, 1, bytes, n);
    return 0;
}

int readTag(lua_State* L) {
    lua_Number pos;
    size_t left;
    const unsigned char* p = checkBuffer(L, 1, 2, pos, left);
    uint64_t tag;
    const size_t n = pbwire::decodeVarint(p, left, tag);
    if (!n) return luaL_error(L, "truncated or malformed tag");
    lua_pushlstring(L, reinterpret_cast<const char*>(p), n);
    lua_pushnumber(L, pos + lua_Number(n));
    return 2;
}

int decodeVarint(lua_State* L, bool signedValue) {
    lua_Number pos;
    size_t left;
    const unsigned char* p = checkBuffer(L, 1, 2, pos, left);
    uint64_t value;
    const size_t n = pbwire::decodeVarint(p, left, value);
    if (!n) return luaL_error(L, "truncated or malformed varint");
    lua_pushnumber(L, signedValue ? lua_Number(int64_t(value)) : lua_Number(value));
    lua_pushnumber(L, pos + lua_Number(n));
    return 2;
}

int varintDecoder(lua_State* L) {
    return decodeVarint(L, false);
}
int signedVarintDecoder(lua_State* L) {
    return decodeVarint(L, true);
}

int zigZagEncode32(lua_State* L) {
    const auto n = int32_t(uint32_t(pbwire::integerBits(luaL_checknumber(L, 1))));
    lua_pushnumber(L, pbwire::zigZagEncode32(n));
    return 1;
}

int zigZagDecode32(lua_State* L) {
    lua_pushnumber(L, pbwire::zigZagDecode32(uint32_t(pbwire::integerBits(luaL_checknumber(L, 1)))));
    return 1;
}

int zigZagEncode64(lua_State* L) {
    // Answered as a signed integer, as the runtime expects: results of 2^63 and more come back negative.
    const auto n = int64_t(pbwire::integerBits(luaL_checknumber(L, 1)));
    lua_pushnumber(L, lua_Number(int64_t(pbwire::zigZagEncode64(n))));
    return 1;
}

int zigZagDecode64(lua_State* L) {
    lua_pushnumber(L, lua_Number(pbwire::zigZagDecode64(pbwire::integerBits(luaL_checknumber(L, 1)))));
    return 1;
}

// The format is the byte code of its letter; only its low 8 bits count.
char checkFormat(lua_State* L, int index) {
    const char format = char(pbwire::integerBits(luaL_checknumber(L, index)) & 0xFF);
    if (format == '\0' || !std::strchr("iIqQfd", format)) luaL_error(L, "Unknown, format");
    return format;
}

size_t formatSize(char format) {
    return format == 'i' || format == 'I' || format == 'f' ? 4 : 8;
}

int structPack(lua_State* L) {
    const char format = checkFormat(L, 2);
    const lua_Number v = luaL_checknumber(L, 3);
    uint64_t bits;
    if (format == 'f') {
        const float f = v > 3.4028234663852886e38    ? HUGE_VALF
                        : v < -3.4028234663852886e38 ? -HUGE_VALF
                                                     : float(v);
        bits = std::bit_cast<uint32_t>(f);
    } else if (format == 'd') {
        bits = std::bit_cast<uint64_t>(double(v));
    } else {
        bits = pbwire::integerBits(v);
    }
    unsigned char bytes[8];
    pbwire::storeLittle(bits, formatSize(format), bytes);
    emit(L, 1, bytes, formatSize(format));
    return 0;
}

int structUnpack(lua_State* L) {
    const char format = checkFormat(L, 1);
    lua_Number pos;
    size_t left;
    const unsigned char* p = checkBuffer(L, 2, 3, pos, left);
    const size_t size = formatSize(format);
    if (left < size) return luaL_error(L, "truncated fixed-width value");
    const uint64_t bits = pbwire::loadLittle(p, size);
    switch (format) {
    case 'i':
        lua_pushnumber(L, int32_t(uint32_t(bits)));
        break;
    case 'I':
        lua_pushnumber(L, uint32_t(bits));
        break;
    case 'q':
        lua_pushnumber(L, lua_Number(int64_t(bits)));
        break;
    case 'Q':
        lua_pushnumber(L, lua_Number(bits));
        break;
    case 'f':
        lua_pushnumber(L, std::bit_cast<float>(uint32_t(bits)));
        break;
    default:
        lua_pushnumber(L, std::bit_cast<double>(bits));
    }
    return 1;
}

int newIOString(lua_State* L) {
    auto* io = static_cast<IOString*>(lua_newuserdata(L, sizeof(IOString)));
    io->size = 0;
    luaL_getmetatable(L, ioStringMeta);
    lua_setmetatable(L, -2);
    return 1;
}

[[noreturn]] void outOfRange(lua_State* L) {
    luaL_error(L, "Out of range");
    __builtin_unreachable();
}

// Appends s; beyond the capacity it raises "Out of range" and writes nothing.
int ioWrite(lua_State* L) {
    size_t len;
    const char* s = luaL_checklstring(L, 2, &len);
    IOString* io = checkIOString(L, 1);
    if (len > ioStringCapacity - io->size) outOfRange(L);
    std::memcpy(io->data + io->size, s, len);
    io->size += len;
    return 0;
}

// sub(i, j): bytes i..j, 1-based and inclusive, each read toward zero; "Out of range" unless
// 1 <= i <= j <= #io.
int ioSub(lua_State* L) {
    const lua_Number i = checkPosition(L, 2), j = checkPosition(L, 3);
    IOString* io = checkIOString(L, 1);
    if (!(i >= 1 && i <= j && j <= lua_Number(io->size))) outOfRange(L);
    const size_t first = size_t(i) - 1, last = size_t(j);
    lua_pushlstring(L, io->data + first, last - first);
    return 1;
}

int ioClear(lua_State* L) {
    checkIOString(L, 1)->size = 0;
    return 0;
}

int ioToString(lua_State* L) {
    IOString* io = checkIOString(L, 1);
    lua_pushlstring(L, io->data, io->size);
    return 1;
}

int ioLength(lua_State* L) {
    lua_pushnumber(L, lua_Number(checkIOString(L, 1)->size));
    return 1;
}

} // namespace

extern "C" int luaopen_pb(lua_State* L) {
    // The metatable is its own __index, so io:__tostring() and io:__len() work as methods too.
    static const luaL_Reg ioMethods[] = {{"write", ioWrite},         {"sub", ioSub},      {"clear", ioClear},
                                         {"__tostring", ioToString}, {"__len", ioLength}, {nullptr, nullptr}};
    luaL_newmetatable(L, ioStringMeta);
    luaL_register(L, nullptr, ioMethods);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);

    static const luaL_Reg functions[] = {
        {"varint_encoder", encodeVarint},
        {"signed_varint_encoder", encodeVarint},
        {"read_tag", readTag},
        {"struct_pack", structPack},
        {"struct_unpack", structUnpack},
        {"varint_decoder", varintDecoder},
        {"signed_varint_decoder", signedVarintDecoder},
        {"zig_zag_decode32", zigZagDecode32},
        {"zig_zag_encode32", zigZagEncode32},
        {"zig_zag_decode64", zigZagDecode64},
        {"zig_zag_encode64", zigZagEncode64},
        {"new_iostring", newIOString},
        {nullptr, nullptr},
    };
    luaL_register(L, "pb", functions);
    return 1;
}
