// lpack: string.pack / string.unpack, checked against the byte layouts the library is known to produce
// (with the game's Windows widths: l, L and the a prefix are 4 bytes).
#include "LuaTestState.h"

#include <random>

TEST(Lpack, RequireGivesTrueAndExtendsTheStringTable) {
    LuaTestState lua;
    EXPECT_LUA_OK(lua, R"lua(
        assert(string.pack == nil)
        assert(require("pack") == true)
        assert(type(string.pack) == "function" and type(string.unpack) == "function")
        assert(("\1\2"):unpack("b2") == 3)
    )lua");
}

// Every letter with its width, signedness and byte order; counts; the conversions of numbers.
TEST(Lpack, PackWritesTheLetterTable) {
    const struct {
        const char* format;
        const char* values;
        const char* hex;
    } cases[] = {
        {"c", "-1", "ff"},
        {"b", "200", "c8"},
        {"<h", "-300", "d4fe"},
        {">H", "65535", "ffff"},
        {"<i", "-2", "feffffff"},
        {">I", "305419896", "12345678"},
        {"<l", "-2", "feffffff"},
        {">L", "4294967295", "ffffffff"},
        {"<f", "1.5", "0000c03f"},
        {">f>d", "1.5, 1.5", "3fc000003ff8000000000000"},
        {"<n", "3.25", "0000000000000a40"},
        {">I<I=I", "1, 1, 1", "000000010100000001000000"},
        {"<2I", "1", "01000000"}, // digits after a byte-order mark are ignored
        {"z", "'ab'", "616200"},
        {"p", "'ab'", "026162"},
        {">P", "'ab'", "00026162"},
        {"<a", "'ab'", "020000006162"},
        {">a", "''", "00000000"},
        {"A", "'abc'", "616263"},
        {"A3", "'ab', 'cd', 'ef'", "616263646566"}, // in pack, A repeats like any letter
        {"b3", "1, 2, 3, 4", "010203"},             // surplus arguments are ignored
        {"b0z", "'x'", "7800"},                     // a zero count takes no argument
        {"b, b b", "1, 2, 3", "010203"},            // blanks and commas are skipped
        {"", "1", ""},
        {"z", "12.5", "31322e3500"}, // numbers are strings to the string letters
        {"b", "'7'", "07"},          // and numeric strings numbers to the number letters
        // integers truncate toward zero and wrap modulo 2^bits
        {"b", "256", "00"},
        {"b", "-1", "ff"},
        {"b", "3.9", "03"},
        {"b", "-3.9", "fd"},
        {">H", "70000", "1170"},
        {"<I", "4294967296", "00000000"},
        {"<I", "-1", "ffffffff"},
        {"<L", "2^32 + 5", "05000000"},
    };
    LuaTestState lua;
    lua.run("require 'pack'");
    for (const auto& c : cases) {
        const std::string code = std::string("local got = hex(string.pack('") + c.format + "', " + c.values +
                                 "))\nassert(got == '" + c.hex + "', got)";
        EXPECT_LUA_OK(lua, code) << c.format;
    }
}

// unpack answers the next position first; it stops quietly before the first item the data cannot hold.
TEST(Lpack, UnpackReadsValuesAndStopsAtTheEndOfTheData) {
    const struct {
        const char* data;
        const char* format;
        const char* init;
        const char* results; // position, then the values (strings as %q shows them)
    } cases[] = {
        {"'abcdef'", "A3A0A", "nil", "5 \"abc\" \"\" \"d\""},
        {"'\\1\\2\\3'", "b5", "nil", "4 1 2 3"},
        {"'\\1\\2\\3'", "I", "nil", "1"},
        {"'\\3abc\\2x'", "pp", "nil", "5 \"abc\""},
        {"'\\1'", "bbX", "nil", "2 1"},     // the rest of the format is ignored
        {"'abc'", "z", "nil", "5 \"abc\""}, // no terminator: one past an imaginary one
        {"'ab\\0cd'", "zz", "nil", "7 \"ab\" \"cd\""},
        {"'abc'", "zb", "nil", "5 \"abc\""},
        {"'abc\\0'", "zz", "nil", "5 \"abc\""},
        {"'\\255\\255'", "cb", "nil", "3 -1 255"},
        {"'\\254\\255\\255\\255'", "<l", "nil", "5 -2"},
        {"'\\254\\255\\255\\255'", "<L", "nil", "5 4294967294"},
        {"'\\0\\0\\0\\2hi'", ">a", "nil", "7 \"hi\""},
        {"'\\2\\0\\0\\0hi'", "<a", "nil", "7 \"hi\""},
        {"'\\0\\0\\0\\9hi'", ">a", "nil", "1"},
        {"'\\0\\2hi'", ">P", "nil", "5 \"hi\""},
        {"'abcd'", "A", "3", "4 \"c\""},
        {"'abcd'", "A", "3.7", "4 \"c\""}, // init is truncated
        {"'abcd'", "b", "5", "5"},
        {"'abcd'", "b", "9", "9"}, // beyond the end: init and no values
        {"'abcd'", "A0", "5", "5 \"\""},
        {"'abcd'", "b", "0", "0"}, // before the data: no values either
        {"'abcd'", "b", "-3", "-3"},
        {"'abcd'", "", "2", "2"},
        {"'\\1\\2'", "b, b", "nil", "3 1 2"},
        {"'\\0\\0\\192\\63'", "<f", "nil", "5 1.5"},
        {"'\\63\\248\\0\\0\\0\\0\\0\\0'", ">d", "nil", "9 1.5"},
    };
    LuaTestState lua;
    lua.run(R"lua(
        require 'pack'
        function show(...)
            local out = {}
            for i = 1, select('#', ...) do
                local v = select(i, ...)
                out[i] = type(v) == 'string' and string.format('%q', v) or tostring(v)
            end
            return table.concat(out, ' ')
        end
    )lua");
    for (const auto& c : cases) {
        const std::string code = std::string("local got = show(string.unpack(") + c.data + ", '" + c.format +
                                 "', " + c.init + "))\nassert(got == '" + c.results + "', got)";
        EXPECT_LUA_OK(lua, code) << c.data << " " << c.format;
    }
}

TEST(Lpack, UnpackReadsBackWhatPackWrote) {
    LuaTestState lua;
    EXPECT_LUA_OK(lua, R"lua(
        require 'pack'
        local s = string.pack('>i<hzpaAd', -7, 513, 'name', 'xy', 'long', 'end', 0.25)
        local pos, i, h, z, p, a, e, d = string.unpack(s, '>i<hzpaA3d')
        assert(pos == #s + 1, pos)
        assert(i == -7 and h == 513 and z == 'name' and p == 'xy' and a == 'long' and e == 'end' and d == 0.25)
        -- reading in steps: the position of one call starts the next
        local next, first = s:unpack('>i')
        assert(next == 5 and first == -7 and select(2, s:unpack('<h', next)) == 513)
        assert(select(2, string.unpack(string.pack('f', 1/0), 'f')) == 1/0)
        local many = {string.unpack(string.rep('\1', 5000), 'b5000')}
        assert(#many == 5001 and many[1] == 5001 and many[5001] == 1)
    )lua");
}

TEST(Lpack, BadFormatsAndArgumentsRaiseTheLibrarysErrors) {
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"string.pack('q', 1)", "bad argument #1 to 'pack' (bad code `q')"},
        {"string.pack('3b', 1)", "(bad code `3')"},
        {"string.pack('b\\tb', 1, 2)", "(bad code `\t')"},
        {"string.unpack('\\1\\2', 'bX')", "bad argument #1 to 'unpack' (bad code `X')"},
        {"('\\1\\2'):unpack('b?')", "calling 'unpack' on bad self (bad code `?')"},
        {"string.pack('i', 'x')", "bad argument #2 to 'pack' (number expected, got string)"},
        {"string.pack('i2', 1)", "bad argument #3 to 'pack' (number expected, got no value)"},
        {"string.pack('z', {})", "bad argument #2 to 'pack' (string expected, got table)"},
        {"string.pack(nil)", "bad argument #1 to 'pack' (string expected, got nil)"},
        {"string.unpack(nil, 'i')", "bad argument #1 to 'unpack' (string expected, got nil)"},
        {"string.unpack('', nil)", "bad argument #2 to 'unpack' (string expected, got nil)"},
        // what would be written so that it reads back differently is refused
        {"string.pack('z', 'a\\0b')", "string contains zeros"},
        {"string.pack('p', string.rep('x', 256))", "string too long for `p'"},
        {"string.pack('P', string.rep('x', 65536))", "string too long for `P'"},
    };
    LuaTestState lua;
    lua.run("require 'pack'");
    for (const auto& c : cases) EXPECT_LUA_ERROR(lua, c.code, c.error);
    EXPECT_LUA_OK(lua, "assert(#string.pack('p', string.rep('x', 255)) == 256)");
}

// Random formats over random bytes: unpack may answer anything or raise a format error, but must never
// misbehave (this runs under the sanitizers).
TEST(Lpack, RandomFormatsOverRandomBytesNeverCrash) {
    LuaTestState lua;
    lua.run("require 'pack'");
    std::mt19937 rng(12345);
    const std::string letters = "zpPaAfdncbhHiIlL<>=0123456789 ,x";
    for (int round = 0; round < 3000; ++round) {
        std::string data(rng() % 24, '\0');
        for (char& c : data) c = char(rng());
        std::string format(1 + rng() % 8, ' ');
        for (char& c : format) c = letters[rng() % letters.size()];
        lua.setString("data", data);
        lua.setString("format", format);
        const std::string error =
            lua.run("string.unpack(data, format, " + std::to_string(int(rng() % 30) - 3) + ")");
        if (!error.empty()) {
            EXPECT_NE(error.find("bad code"), std::string::npos) << error;
        }
    }
}
