// lpack: string.pack(fmt, v1, v2, ...) and string.unpack(s, fmt [, init]) for binary data.
//
// The format is read one character at a time; digits right after a character are its count (1 without).
//   z  zero-terminated string     p  string after a 1-byte length   P  string after a 2-byte length
//   a  string after a 4-byte length                                  A  raw string
//   c  signed char   b  unsigned char   h/H  short   i/I  int   l/L  long (4 bytes, as the game's Windows
//   build packs them)   f  float   d  double   n  Lua number
//   <  little endian   >  big endian   =  native order (the default), for the items after it
//   space and comma are skipped; any other character raises "bad code `X'" when it is reached.
// A data letter repeats count times, one argument (pack) or one value (unpack) each, except that in
// unpack the count of A is a byte length (A alone reads one byte). unpack answers the next unread
// position first, then the values; it stops quietly before the first item the data cannot hold and
// ignores the rest of the format.
#include "LuaModules.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

enum class Order { Little, Big };

constexpr Order nativeOrder = std::endian::native == std::endian::little ? Order::Little : Order::Big;

struct Item {
    char letter;
    bool hasCount;
    size_t count; // saturates: a count beyond any data or argument list behaves the same
};

// Reads the next character and the digits after it; false at the end of the format.
bool nextItem(const char*& f, Item& item) {
    if (*f == '\0') return false;
    item.letter = *f++;
    item.hasCount = *f >= '0' && *f <= '9';
    item.count = item.hasCount ? 0 : 1;
    constexpr size_t limit = SIZE_MAX / 10 - 10;
    for (; *f >= '0' && *f <= '9'; ++f)
        item.count = item.count > limit ? SIZE_MAX : item.count * 10 + size_t(*f - '0');
    return true;
}

[[noreturn]] void badCode(lua_State* L, char letter) {
    luaL_argerror(L, 1, lua_pushfstring(L, "bad code `%c'", letter));
    __builtin_unreachable();
}

// Width of a number letter, 0 for any other character.
size_t numberSize(char letter) {
    switch (letter) {
    case 'c':
    case 'b':
        return 1;
    case 'h':
    case 'H':
        return 2;
    case 'i':
    case 'I':
    case 'l':
    case 'L':
    case 'f':
        return 4;
    case 'd':
    case 'n':
        return 8;
    default:
        return 0;
    }
}

bool isSigned(char letter) {
    return letter == 'c' || letter == 'h' || letter == 'i' || letter == 'l';
}

// Width of the length in front of a string letter.
size_t prefixSize(char letter) {
    return letter == 'p' ? 1 : letter == 'P' ? 2 : 4;
}

bool takeOrder(char letter, Order& order) {
    switch (letter) {
    case '<':
        order = Order::Little;
        return true;
    case '>':
        order = Order::Big;
        return true;
    case '=':
        order = nativeOrder;
        return true;
    default:
        return false;
    }
}

// The two's-complement bits of a number as a C conversion of an in-range value gives them: truncated
// toward zero, kept modulo 2^64 (NaN gives 0, numbers beyond the 64-bit range saturate).
uint64_t integerBits(lua_Number v) {
    if (std::isnan(v)) return 0;
    if (v >= 0) return v >= 18446744073709551616.0 ? UINT64_MAX : uint64_t(v);
    return v < -9223372036854775808.0 ? uint64_t(1) << 63 : uint64_t(int64_t(v));
}

void addBytes(luaL_Buffer* b, uint64_t bits, size_t size, Order order) {
    char out[8];
    for (size_t i = 0; i < size; ++i)
        out[order == Order::Little ? i : size - 1 - i] = char((bits >> (8 * i)) & 0xFF);
    luaL_addlstring(b, out, size);
}

uint64_t readBytes(const char* p, size_t size, Order order) {
    uint64_t bits = 0;
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(p[order == Order::Little ? i : size - 1 - i]);
        bits |= uint64_t(byte) << (8 * i);
    }
    return bits;
}

uint64_t numberBits(char letter, lua_Number v) {
    if (letter == 'f') {
        const float f = v > FLT_MAX ? HUGE_VALF : v < -FLT_MAX ? -HUGE_VALF : float(v);
        return std::bit_cast<uint32_t>(f);
    }
    if (letter == 'd' || letter == 'n') return std::bit_cast<uint64_t>(double(v));
    return integerBits(v);
}

lua_Number numberValue(char letter, uint64_t bits) {
    if (letter == 'f') return std::bit_cast<float>(uint32_t(bits));
    if (letter == 'd' || letter == 'n') return std::bit_cast<double>(bits);
    const size_t size = numberSize(letter);
    if (isSigned(letter) && (bits >> (8 * size - 1)) & 1) bits |= ~uint64_t(0) << (8 * size);
    return isSigned(letter) ? lua_Number(int64_t(bits)) : lua_Number(bits);
}

// A string too long for its length prefix, or z with a zero inside, would be written so that it reads
// back differently (and shifts everything after it): refused rather than packed.
void addString(lua_State* L, luaL_Buffer* b, int arg, char letter, Order order) {
    size_t len;
    const char* s = luaL_checklstring(L, arg, &len);
    if (letter == 'z' && std::memchr(s, '\0', len)) luaL_argerror(L, arg, "string contains zeros");
    if (letter == 'p' || letter == 'P' || letter == 'a') {
        const size_t size = prefixSize(letter);
        if (len >> (8 * size)) luaL_argerror(L, arg, lua_pushfstring(L, "string too long for `%c'", letter));
        addBytes(b, len, size, order);
    }
    luaL_addlstring(b, s, len);
    if (letter == 'z') luaL_addchar(b, '\0');
}

int pack(lua_State* L) {
    const char* f = luaL_checkstring(L, 1);
    int arg = 1;
    Order order = nativeOrder;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    Item item;
    while (nextItem(f, item)) {
        if (item.letter == ' ' || item.letter == ',' || takeOrder(item.letter, order)) continue;
        const bool isString = std::strchr("zpPaA", item.letter) != nullptr;
        const size_t size = numberSize(item.letter);
        if (!isString && size == 0) badCode(L, item.letter);
        for (size_t n = 0; n < item.count; ++n) {
            ++arg;
            if (isString)
                addString(L, &b, arg, item.letter, order);
            else
                addBytes(&b, numberBits(item.letter, luaL_checknumber(L, arg)), size, order);
        }
    }
    luaL_pushresult(&b);
    return 1;
}

// Reads one item at pos; false when the data cannot hold it (pos unchanged).
bool readItem(lua_State* L, const char* s, size_t len, size_t& pos, const Item& item, Order order) {
    const size_t left = pos <= len ? len - pos : 0;
    const bool ended = pos > len;
    switch (item.letter) {
    case 'A': {
        const size_t want = item.hasCount ? item.count : 1;
        if (ended || want > left) return false;
        lua_pushlstring(L, s + pos, want);
        pos += want;
        return true;
    }
    case 'z': {
        if (left == 0) return false;
        const void* end = std::memchr(s + pos, '\0', left);
        const size_t strLen = end ? size_t(static_cast<const char*>(end) - (s + pos)) : left;
        lua_pushlstring(L, s + pos, strLen);
        pos += strLen + 1; // without a terminator, one past an imaginary one
        return true;
    }
    case 'p':
    case 'P':
    case 'a': {
        const size_t size = prefixSize(item.letter);
        if (ended || size > left) return false;
        const uint64_t want = readBytes(s + pos, size, order);
        if (want > left - size) return false;
        lua_pushlstring(L, s + pos + size, size_t(want));
        pos += size + size_t(want);
        return true;
    }
    default: {
        const size_t size = numberSize(item.letter);
        if (size == 0) badCode(L, item.letter);
        if (ended || size > left) return false;
        lua_pushnumber(L, numberValue(item.letter, readBytes(s + pos, size, order)));
        pos += size;
        return true;
    }
    }
}

int unpack(lua_State* L) {
    size_t len;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* f = luaL_checkstring(L, 2);
    const lua_Number start = std::trunc(luaL_optnumber(L, 3, 1) - 1); // 0-based
    // A start before the data (which the public release reads) or beyond it gives no values.
    if (!(start >= 0 && start <= lua_Number(len))) {
        lua_pushnumber(L, start + 1);
        return 1;
    }
    size_t pos = size_t(start);
    const int base = lua_gettop(L);
    Order order = nativeOrder;
    Item item;
    bool more = true;
    while (more && nextItem(f, item)) {
        if (item.letter == ' ' || item.letter == ',' || takeOrder(item.letter, order)) continue;
        const size_t repeats = item.letter == 'A' ? 1 : item.count;
        for (size_t n = 0; n < repeats && more; ++n) {
            luaL_checkstack(L, 2, "too many results to unpack");
            more = readItem(L, s, len, pos, item, order);
        }
    }
    lua_pushnumber(L, lua_Number(pos) + 1);
    lua_insert(L, base + 1);
    return lua_gettop(L) - base;
}

} // namespace

extern "C" int luaopen_pack(lua_State* L) {
    static const luaL_Reg functions[] = {{"pack", pack}, {"unpack", unpack}, {nullptr, nullptr}};
    luaL_register(L, LUA_STRLIBNAME, functions);
    lua_pop(L, 1);
    return 0;
}
