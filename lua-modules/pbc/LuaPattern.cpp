// The pattern functions (see Pattern.h for the format). Pack and unpack name the Lua form of each value
// with one letter per pattern field:
//   i  int32 or enum number      u  unsigned 64-bit number    d  signed 64-bit number
//   b  boolean (truthiness in)   p  light userdata (fixed32)  x  8 bytes (fixed64)
//   r  number (float, double)    s  string or bytes           m  sub-message: bytes or {pointer, length}
//   upper case: a repeated field, as a Lua array.
// Unpacked sub-messages are {pointer, length} tables (see LuaBuffers.h).
#include "FieldAccess.h"
#include "LuaBuffers.h"
#include "LuaFunctions.h"
#include "LuaHandles.h"

#include <cctype>
#include <cstring>

namespace pbc::lua {

namespace {

using PatternPtr = std::shared_ptr<const Pattern>;

constexpr int firstValue = 4; // _pattern_pack(pattern, letters, size, v1, v2, ...)

// Checks the letters against the pattern's fields.
void checkLetters(const Pattern& p, std::string_view letters) {
    for (char letter : letters)
        if (!knownLetter(letter)) fail(std::string("unknown format ") + letter);
    if (letters.size() != p.fields.size())
        fail("the pattern has " + std::to_string(p.fields.size()) + " fields, the letters name " +
             std::to_string(letters.size()));
    for (size_t i = 0; i < letters.size(); ++i)
        if (!letterFits(letters[i], p.fields[i]))
            fail(std::string("format ") + letters[i] + " does not fit field '" + p.fields[i]->name() + "'");
}

uint64_t integerOf(lua_State* L, int index, char letter, const FieldDescriptor* f) {
    switch (letter) {
    case 'b':
        return lua_toboolean(L, index) ? 1 : 0;
    case 'p':
        if (!lua_islightuserdata(L, index)) fail("Need a lightuserdata for int32, field '" + f->name() + "'");
        return uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, index)));
    case 'x':
        if (lua_islightuserdata(L, index))
            return uint64_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, index)));
        if (lua_type(L, index) == LUA_TSTRING && lua_objlen(L, index) == 8) {
            uint32_t words[2];
            std::memcpy(words, lua_tostring(L, index), sizeof words);
            return uint64_t(words[0]) | uint64_t(words[1]) << 32;
        }
        fail("Need an 8 length string for int64, field '" + f->name() + "'");
    default:
        break;
    }
    if (!lua_isnumber(L, index)) fail("number expected for field '" + f->name() + "'");
    const double n = lua_tonumber(L, index);
    if (letter == 'i') return uint64_t(int64_t(int32_t(uint32_t(signedBits(n)))));
    return letter == 'u' ? unsignedBits(n) : signedBits(n);
}

// The bytes of an 's' or 'm' value at `index`; what it pushes (a pointer's region) keeps them alive until
// the caller resets the stack.
std::string_view bytesOf(lua_State* L, int index, char letter, const FieldDescriptor* f) {
    if (letter == 'm' && lua_istable(L, index)) {
        lua_rawgeti(L, index, 1);
        lua_rawgeti(L, index, 2);
        if (!lua_islightuserdata(L, -2) || !lua_isnumber(L, -1))
            fail("bad {pointer, length} for field '" + f->name() + "'");
        return regionBytes(L, lua_touserdata(L, -2), lua_tonumber(L, -1)); // leaves the region on the stack
    }
    if (!lua_isstring(L, index)) fail("string expected for field '" + f->name() + "'");
    size_t length;
    const char* bytes = lua_tolstring(L, index, &length);
    return {bytes, length};
}

// Appends one element of the value at `index` (tagged unless inside a packed array); false when an
// optional singular value equals its default and is left out.
bool appendValue(lua_State* L, std::string& out, int index, char letter, const FieldDescriptor* f,
                 bool tagged) {
    const bool optional = !f->is_repeated() && !f->is_required();
    const int top = lua_gettop(L);
    if (isInteger(f)) {
        const uint64_t value = integerOf(L, index, letter, f);
        if (optional && integerForField(f, value) == defaultInteger(f)) return false;
        if (tagged) appendTag(out, f, elementWireType(f));
        appendInteger(out, f, value);
    } else if (isReal(f)) {
        if (!lua_isnumber(L, index)) fail("number expected for field '" + f->name() + "'");
        const double value = lua_tonumber(L, index);
        const double stored = f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT ? toFloat(value) : value;
        if (optional && stored == defaultReal(f)) return false;
        if (tagged) appendTag(out, f, elementWireType(f));
        appendReal(out, f, value);
    } else {
        const std::string_view bytes = bytesOf(L, index, letter, f);
        if (optional && (isMessage(f) ? bytes.empty() : bytes == f->default_value_string())) {
            lua_settop(L, top);
            return false;
        }
        appendTag(out, f, wireBytes);
        appendLengthDelimited(out, bytes);
    }
    lua_settop(L, top);
    return true;
}

struct PackState {
    PatternPtr pattern;
    std::string out;
    std::string packed;
};

void pushInteger(lua_State* L, char letter, uint64_t v) {
    switch (letter) {
    case 'i':
        lua_pushnumber(L, double(int32_t(uint32_t(v))));
        return;
    case 'u':
        lua_pushnumber(L, double(v));
        return;
    case 'd':
        lua_pushnumber(L, double(int64_t(v)));
        return;
    case 'b':
        lua_pushboolean(L, v != 0);
        return;
    case 'p':
        lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(uint32_t(v))));
        return;
    default: { // 'x'
        const uint32_t words[2] = {uint32_t(v), uint32_t(v >> 32)};
        char bytes[8];
        std::memcpy(bytes, words, sizeof bytes);
        lua_pushlstring(L, bytes, sizeof bytes);
        return;
    }
    }
}

// Pushes a field's default in the letter's form.
void pushDefault(lua_State* L, char letter, const FieldDescriptor* f) {
    if (std::isupper(static_cast<unsigned char>(letter))) {
        lua_newtable(L);
    } else if (isInteger(f)) {
        pushInteger(L, letter, defaultInteger(f));
    } else if (isReal(f)) {
        lua_pushnumber(L, defaultReal(f));
    } else if (isMessage(f)) {
        lua_createtable(L, 2, 0);
        lua_pushlightuserdata(L, nullptr);
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, 0);
        lua_rawseti(L, -2, 2);
    } else {
        const std::string& value = f->default_value_string();
        lua_pushlstring(L, value.data(), value.size());
    }
}

// Pushes one occurrence from the wire in the letter's form.
void pushWireValue(lua_State* L, char letter, const FieldDescriptor* f, const WireValue& v) {
    const char kind = char(std::tolower(static_cast<unsigned char>(letter)));
    if (isInteger(f))
        pushInteger(L, kind, integerFromWire(f, v.bits));
    else if (isReal(f))
        lua_pushnumber(L, realFromWire(f, v.bits));
    else if (isMessage(f))
        pushSlice(L, v.bytes);
    else
        lua_pushlstring(L, v.bytes.data(), v.bytes.size());
}

} // namespace

// _pattern_new(env, typename, format) -> pattern; raises "create patten <type> (<format>) failed".
int patternNew(lua_State* L) {
    return protect(L, [&] {
        EnvHandle* envHandle = toHandle<EnvHandle>(L, 1, envMeta);
        const std::string_view typeName = stringArgument(L, 2);
        const std::string_view format = stringArgument(L, 3);
        PatternHandle* handle = newHandle<PatternHandle>(L, patternMeta);
        Environment& env = live(envHandle);
        auto pattern = std::make_shared<Pattern>();
        pattern->env = envHandle->env;
        pattern->type = env.findMessage(typeName);
        if (!pattern->type || !parsePatternFormat(pattern->type, format, pattern->fields))
            fail("create patten " + std::string(typeName) + " (" + std::string(format) + ") failed");
        handle->pattern = std::move(pattern);
        return 1;
    });
}

// _pattern_delete(pattern)
int patternDelete(lua_State* L) {
    toHandle<PatternHandle>(L, 1, patternMeta)->pattern.reset();
    return 0;
}

int collectPattern(lua_State* L) {
    if (auto* handle = testHandle<PatternHandle>(L, 1, patternMeta)) handle->pattern.reset();
    return 0;
}

// _pattern_size(letters) -> the scratch size pbc reserves for them (only handed back to pack/unpack).
int patternSize(lua_State* L) {
    size_t count;
    const char* letters = luaL_checklstring(L, 1, &count);
    int size = 0;
    for (size_t i = 0; i < count; ++i) size += letterSize(letters[i]);
    lua_pushinteger(L, size);
    return 1;
}

// _pattern_pack(pattern, letters, size, v1, v2, ...) -> the encoded message: the pattern's fields in
// order, an optional field equal to its default left out, a repeated field packed only when declared
// so. An array letter needs a table ("need table for array type").
int patternPack(lua_State* L) {
    return protect(L, [&] {
        PatternHandle* handle = toHandle<PatternHandle>(L, 1, patternMeta);
        const std::string_view letters = stringArgument(L, 2);
        luaL_checknumber(L, 3);
        const int state = lua_gettop(L) + 1;
        PackState& st = luaboundary::pushOwned<PackState>(L);
        st.pattern = handle->pattern; // read after the allocation above; values may run finalizers below
        if (!st.pattern) fail("the pattern has been deleted");
        const Pattern& p = *st.pattern;
        checkLetters(p, letters);
        luaL_checkstack(L, 8, "packing");
        for (size_t i = 0; i < letters.size(); ++i) {
            const FieldDescriptor* f = p.fields[i];
            const int arg = firstValue + int(i);
            const char letter = char(std::tolower(static_cast<unsigned char>(letters[i])));
            if (!f->is_repeated()) {
                appendValue(L, st.out, arg, letter, f, true);
                continue;
            }
            if (!lua_istable(L, arg)) return luaL_error(L, "need table for array type");
            const int count = int(lua_objlen(L, arg));
            st.packed.clear();
            for (int k = 1; k <= count; ++k) {
                lua_rawgeti(L, arg, k);
                appendValue(L, f->is_packed() ? st.packed : st.out, lua_gettop(L), letter, f,
                            !f->is_packed());
                lua_pop(L, 1);
            }
            if (f->is_packed() && !st.packed.empty()) {
                appendTag(st.out, f, wireBytes);
                appendLengthDelimited(st.out, st.packed);
            }
        }
        lua_pushlstring(L, st.out.data(), st.out.size());
        luaboundary::destroyOwned<PackState>(L, state);
        return 1;
    });
}

// _pattern_unpack(pattern, letters, size, data) or (..., pointer, length) -> one value per letter (a
// field's default when absent, the last occurrence of a singular field), or nothing when the data does
// not decode.
int patternUnpack(lua_State* L) {
    return protect(L, [&] {
        PatternHandle* handle = toHandle<PatternHandle>(L, 1, patternMeta);
        const std::string_view letters = stringArgument(L, 2);
        luaL_checknumber(L, 3);
        const std::string_view data = dataArgument(L, 4);
        const PatternPtr& pattern = pin(L, handle);
        const Pattern& p = *pattern;
        checkLetters(p, letters);
        if (!scanMessage(p.type, data, [](const FieldDescriptor*, const WireValue&) { return true; }))
            return 0;
        const int count = int(letters.size());
        luaL_checkstack(L, count + 8, "unpacking");
        const int base = lua_gettop(L) + 1;
        for (int i = 0; i < count; ++i) pushDefault(L, letters[i], p.fields[i]);
        scanMessage(p.type, data, [&](const FieldDescriptor* f, const WireValue& v) {
            for (int i = 0; i < count; ++i) {
                if (p.fields[i] != f) continue;
                pushWireValue(L, letters[i], f, v);
                if (f->is_repeated())
                    lua_rawseti(L, base + i, int(lua_objlen(L, base + i)) + 1);
                else
                    lua_replace(L, base + i);
            }
            return true;
        });
        return count;
    });
}

} // namespace pbc::lua
