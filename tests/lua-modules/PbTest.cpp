// The "pb" runtime module: wire primitives checked against the protocol-buffer encoding documentation
// and against a message encoded by protoc (fixtures/hand.txt).
#include "FinalizerTrap.h"
#include "LuaTestState.h"

#include <random>

namespace {

class Pb : public ::testing::Test {
  protected:
    void SetUp() override {
        lua_pushcfunction(lua.get(), luaopen_pb);
        lua_call(lua.get(), 0, 1);
        ASSERT_TRUE(lua_istable(lua.get(), -1));
        lua_pop(lua.get(), 1);
        // collect(f, ...): the bytes f's writer receives, through a plain function writer
        ASSERT_EQ(lua.run(R"lua(
            function collect(f, ...)
                local parts = {}
                f(function(s) parts[#parts + 1] = s end, ...)
                return table.concat(parts)
            end
        )lua"),
                  "");
    }
    LuaTestState lua;
};

} // namespace

TEST_F(Pb, OpenerRegistersTheModuleTheGlobalAndTheIOStringMetatable) {
    EXPECT_LUA_OK(lua, R"lua(
        assert(package.loaded.pb == pb and type(pb.varint_encoder) == 'function')
        assert(type(debug.getregistry()['protobuf.IOString']) == 'table')
        assert(getmetatable(pb.new_iostring()) == debug.getregistry()['protobuf.IOString'])
    )lua");
}

// The values the public runtime is known to produce, and the protocol-buffer encoding documentation's.
TEST_F(Pb, VarintsAndZigZagMatchTheKnownValues) {
    EXPECT_LUA_OK(lua, R"lua(
        local unsigned = {{0, '00'}, {1, '01'}, {150, '9601'}, {300, 'ac02'}, {2^32, '8080808010'}, {1.9, '01'},
                          {-1, 'ffffffffffffffffff01'}}
        for _, c in ipairs(unsigned) do
            local got = hex(collect(pb.varint_encoder, c[1]))
            assert(got == c[2], c[1] .. ' -> ' .. got)
        end
        local signed = {{-1, 'ffffffffffffffffff01'}, {-2.5, 'feffffffffffffffff01'}, {150, '9601'}, {8, '08'}}
        for _, c in ipairs(signed) do
            local got = hex(collect(pb.signed_varint_encoder, c[1]))
            assert(got == c[2], c[1] .. ' -> ' .. got)
        end
        local v, pos = pb.varint_decoder(unhex('ffffffffffffffffff01'), 0)
        assert(v == 1.8446744073709552e19 and pos == 10)
        assert(pb.signed_varint_decoder(unhex('ffffffffffffffffff01'), 0) == -1)
        v, pos = pb.varint_decoder('\8\150\1', 1)
        assert(v == 150 and pos == 3)
        local zigzag = {
            {pb.zig_zag_encode32, {{0, 0}, {-1, 1}, {1, 2}, {-2, 3}, {2147483647, 4294967294}, {-2147483648, 4294967295}, {-1.7, 1}}},
            {pb.zig_zag_decode32, {{1, -1}, {2, 1}, {4294967295, -2147483648}, {4294967294, 2147483647}}},
            {pb.zig_zag_encode64, {{-1, 1}, {1, 2}, {-2^40, 2199023255551}, {2^62, -9.223372036854776e18}}},
            {pb.zig_zag_decode64, {{1, -1}, {2, 1}, {2^41 - 1, -1099511627776}}},
        }
        for i, f in ipairs(zigzag) do
            for _, c in ipairs(f[2]) do
                assert(f[1](c[1]) == c[2], i .. ': ' .. c[1] .. ' -> ' .. f[1](c[1]))
            end
        end
    )lua");
}

// Formats are byte codes of letters; values are little endian whatever the host.
TEST_F(Pb, FixedWidthValuesAreLittleEndian) {
    EXPECT_LUA_OK(lua, R"lua(
        local cases = {{'f', -1.5, '0000c0bf'}, {'d', -1.5, '000000000000f8bf'}, {'I', 1, '01000000'},
                       {'I', 4000000000, '00286bee'}, {'i', -2, 'feffffff'}, {'q', -5, 'fbffffffffffffff'},
                       {'Q', 2^40, '0000000000010000'}, {'f', 0.25, '0000803e'}}
        for _, c in ipairs(cases) do
            assert(hex(collect(pb.struct_pack, string.byte(c[1]), c[2])) == c[3], c[1])
            assert(pb.struct_unpack(string.byte(c[1]), 'xx' .. unhex(c[3]), 2) == c[2], c[1])
        end
        assert(hex(collect(pb.struct_pack, string.byte('I'), -1.5)) == 'ffffffff')
        assert(hex(collect(pb.struct_pack, string.byte('i'), -1.5)) == 'ffffffff')
        assert(hex(collect(pb.struct_pack, 256 + string.byte('I'), 1)) == '01000000') -- only the low 8 bits count
        assert(pb.struct_unpack(string.byte('i'), unhex('01000080'), 0) == -2147483647)
        assert(pb.struct_unpack(string.byte('I'), unhex('01000080'), 0) == 2147483649)
    )lua");
    EXPECT_LUA_ERROR(lua, "pb.struct_pack(print, string.byte('z'), 1)", "Unknown, format");
    EXPECT_LUA_ERROR(lua, "pb.struct_unpack(0, '1234', 0)", "Unknown, format");
    EXPECT_LUA_ERROR(lua, "pb.struct_unpack('i', '1234', 0)", "number expected, got string");
}

// Encoders hand their bytes to the write function in one call and answer nothing.
TEST_F(Pb, EncodersCallTheirWriterOnceAndAnswerNothing) {
    EXPECT_LUA_OK(lua, R"lua(
        for _, call in ipairs({{pb.varint_encoder, 2^40}, {pb.signed_varint_encoder, -1},
                               {pb.struct_pack, string.byte('d'), 1}}) do
            local writes = 0
            local results = select('#', call[1](function(s) writes = writes + 1 end, call[2], call[3]))
            assert(writes == 1 and results == 0)
        end
        -- a callable table is a writer too
        local parts = {}
        pb.varint_encoder(setmetatable({}, {__call = function(_, s) parts[#parts + 1] = s end}), 300)
        assert(parts[1] == '\172\2')
    )lua");
}

// The worked example: the bytes 08 96 01 are field 1 holding 150.
TEST_F(Pb, TheWorkedExample) {
    EXPECT_LUA_OK(lua, R"lua(
        local buf = '\8\150\1'
        local tag, pos = pb.read_tag(buf, 0)
        assert(tag == '\8' and pos == 1)
        local value, after = pb.varint_decoder(buf, pos)
        assert(value == 150 and after == 3)
        -- as the runtime encodes it: the tag bytes made once, then the value through the encoder
        local writes = {}
        local function write(s) writes[#writes + 1] = s end
        local tagBytes = collect(pb.signed_varint_encoder, 1 * 8 + 0)
        write(tagBytes)
        pb.varint_encoder(write, 150)
        assert(#writes == 2 and writes[1] == '\8' and writes[2] == '\150\1')
        assert(pb.read_tag('\150\1', 0) == '\150\1')
    )lua");
}

// Walks protoc's encoding of fixtures/hand.txt with the decoder functions, as generated code does.
TEST_F(Pb, DecodersReadAMessageEncodedByProtoc) {
    const std::string bytes = readFixture("hand.bin");
    ASSERT_FALSE(bytes.empty());
    lua.setString("data", bytes);
    EXPECT_LUA_OK(lua, R"lua(
        -- fields(s): list of {number, wire type, raw value} of one message level
        local function fields(s)
            local out, pos = {}, 0
            while pos < #s do
                local tagBytes, next = pb.read_tag(s, pos)
                local tag = pb.varint_decoder(tagBytes, 0)
                local number, wire = math.floor(tag / 8), tag % 8
                local value
                if wire == 0 then value, next = pb.varint_decoder(s, next)
                elseif wire == 1 then value = s:sub(next + 1, next + 8); next = next + 8
                elseif wire == 5 then value = s:sub(next + 1, next + 4); next = next + 4
                elseif wire == 2 then
                    local len; len, next = pb.varint_decoder(s, next)
                    value = s:sub(next + 1, next + len); next = next + len
                else error('unexpected wire type ' .. wire) end
                out[#out + 1] = {number, wire, value, tagBytes}
                pos = next
            end
            return out
        end
        local f = fields(data)
        assert(f[1][1] == 1 and f[1][3] == 300 and f[1][4] == '\8')
        local card = fields(f[2][3])
        assert(f[2][4] == '\18' and card[1][3] == 3 and card[2][3] == 14)
        local ann = fields(f[4][3])
        assert(ann[1][3] == 1234567890123 and ann[2][3] == 'ann')
        assert(ann[4][1] == 4 and pb.zig_zag_decode32(ann[4][3]) == -150 and ann[5][3] == 1)
        assert(fields(f[5][3])[2][3] == 'bob')
        assert(f[6][1] == 4 and pb.struct_unpack(string.byte('d'), f[6][3], 0) == 1.5)
        assert(f[7][1] == 5 and pb.struct_unpack(string.byte('f'), f[7][3], 0) == 0.25)
        assert(f[8][1] == 6 and pb.struct_unpack(string.byte('I'), f[8][3], 0) == 4000000000)
        assert(f[9][1] == 7 and pb.struct_unpack(string.byte('q'), f[9][3], 0) == -5)
        assert(f[10][1] == 8 and f[10][3] == '\0\255')
        assert(f[11][3] == 5000)
        local minus = pb.signed_varint_decoder(data, #data - 5 - 10)
        assert(f[12][1] == 10 and minus == -1)
        assert(f[13][1] == 11 and f[13][3] == 'ann' and #f == 13)
    )lua");
}

// Encoders writing into an IOString (through its write method, as the runtime's SerializeToIOString
// does) rebuild protoc's bytes for the first board card.
TEST_F(Pb, EncodersWriteIntoAnIOString) {
    lua.setString("data", readFixture("hand.bin"));
    EXPECT_LUA_OK(lua, R"lua(
        local io, card = pb.new_iostring(), pb.new_iostring()
        local function into(buffer) return function(s) buffer.write(buffer, s) end end
        pb.varint_encoder(into(card), 1 * 8 + 0); pb.varint_encoder(into(card), 3)
        pb.varint_encoder(into(card), 2 * 8 + 0); pb.varint_encoder(into(card), 14)
        pb.varint_encoder(into(io), 2 * 8 + 2); pb.varint_encoder(into(io), #card)
        io:write(tostring(card))
        assert(tostring(io) == data:sub(4, 9), hex(tostring(io)))
    )lua");
}

// IOString: at most 65535 bytes; sub is 1-based and inclusive; anything outside raises "Out of range".
TEST_F(Pb, IOStringLimits) {
    EXPECT_LUA_OK(lua, R"lua(
        local io = pb.new_iostring()
        assert(io:write('abc') == nil)
        io:write('\0de')
        assert(#io == 6 and io:__len() == 6 and io:sub(2, 4) == 'bc\0' and io:sub(1, 6) == 'abc\0de')
        assert(tostring(io) == 'abc\0de' and io:__tostring() == 'abc\0de' and io:sub(6, 6) == 'e')
        for _, range in ipairs({{4, 3}, {1, 7}, {0, 2}, {-1, 2}, {7, 7}, {0/0, 1}}) do
            local ok, err = pcall(io.sub, io, range[1], range[2])
            assert(not ok and err == 'Out of range', range[1] .. '..' .. range[2] .. ': ' .. tostring(err))
        end
        io:clear()
        assert(#io == 0 and tostring(io) == '' and not pcall(io.sub, io, 1, 1))
        io:write(string.rep('x', 65534))
        local ok, err = pcall(io.write, io, 'yz')
        assert(not ok and err == 'Out of range' and #io == 65534)
        io:write('y')
        assert(#io == 65535 and io:sub(65535, 65535) == 'y')
        ok, err = pcall(io.write, io, '')
        assert(ok)
        ok, err = pcall(io.write, io, 'z')
        assert(not ok and err == 'Out of range' and #io == 65535)
    )lua");
    EXPECT_LUA_ERROR(lua, "pb.new_iostring().write(io.stdout, 'x')", "protobuf.IOString expected");
    EXPECT_LUA_ERROR(lua, "pb.new_iostring():write({})", "string expected");
    EXPECT_LUA_ERROR(lua, "pb.new_iostring():sub(1)", "number expected");
}

// A finalizer that writes to or clears the buffer while its bytes are copied out changes what is copied,
// never where from.
TEST_F(Pb, AFinalizerChangingTheBufferMidCallIsHarmless) {
    testsupport::installFinalizerTrap(lua.get());
    EXPECT_LUA_OK(lua, R"lua(
        local fired = 0
        for _, action in ipairs({function(io) io:clear() end, function(io) io:write(string.rep('w', 60000)) end}) do
            for _, call in ipairs({function(io) return tostring(io) end, function(io) return io:sub(2, 5) end,
                                   function(io) return io:write('more') end}) do
                for skip = 0, 50 do
                    local io = pb.new_iostring()
                    io:write(string.rep('abc', 1000))
                    armFinalizer(function() action(io) end, skip)
                    collectgarbage('restart')
                    local ok, err = pcall(call, io)
                    assert(ok or err == 'Out of range', tostring(err))
                    if not disarmFinalizer() then break end
                    fired = fired + 1
                end
            end
        end
        assert(fired > 0)
    )lua");
}

TEST_F(Pb, TruncatedOrBadInputRaisesLuaErrors) {
    EXPECT_LUA_ERROR(lua, "pb.varint_decoder('\\255\\255', 0)", "truncated or malformed varint");
    EXPECT_LUA_ERROR(lua, "pb.varint_decoder(string.rep('\\255', 11) .. '\\1', 0)", "malformed varint");
    EXPECT_LUA_ERROR(lua, "pb.signed_varint_decoder('', 0)", "truncated");
    EXPECT_LUA_ERROR(lua, "pb.read_tag('\\128', 0)", "truncated or malformed tag");
    EXPECT_LUA_ERROR(lua, "pb.varint_decoder('\\1', 2)", "position outside the buffer");
    EXPECT_LUA_ERROR(lua, "pb.varint_decoder('\\1', -1)", "position outside the buffer");
    EXPECT_LUA_ERROR(lua, "pb.struct_unpack(100, '1234567', 0)", "truncated fixed-width value");
    EXPECT_LUA_ERROR(lua, "pb.struct_unpack(73, '1234', 1)", "truncated fixed-width value");
    EXPECT_LUA_ERROR(lua, "pb.varint_encoder({}, 1)", "attempt to call a table value");
    EXPECT_LUA_ERROR(lua, "pb.varint_encoder(print, 'x')", "number expected");
    EXPECT_LUA_ERROR(lua, "pb.varint_encoder(function() error('writer failed') end, 1)", "writer failed");
    EXPECT_LUA_OK(lua, "assert(pb.varint_decoder('\\1', 0) == 1); assert(pb.zig_zag_encode32(0/0) == 0)");
}

// Positions are read as integers, toward zero, and the next position answered is an integer.
TEST_F(Pb, PositionsAreReadAsIntegers) {
    EXPECT_LUA_OK(lua, R"lua(
        local byte = string.byte
        local cases = {
            {'varint_decoder', {'\1\2', 0.7}, {1, 1}},
            {'varint_decoder', {'\1\2', -0.5}, {1, 1}},
            {'signed_varint_decoder', {'\1\2', 1.9}, {2, 2}},
            {'read_tag', {'\8\150\1', 1.99}, {'\150\1', 3}},
            {'struct_unpack', {byte('I'), 'x\1\0\0\0', 1.5}, {1}},
            {'struct_unpack', {byte('i'), '\255\255\255\255x', 0.9}, {-1}},
        }
        for n, case in ipairs(cases) do
            local got = {pb[case[1]](unpack(case[2]))}
            assert(#got == #case[3], n)
            for i = 1, #got do assert(got[i] == case[3][i], n .. ': ' .. tostring(got[i])) end
        end
        local io = pb.new_iostring()
        io:write('abcd')
        assert(io:sub(1.9, 3.7) == 'abc' and io:sub(2, 4.5) == 'bcd')
        assert(not pcall(io.sub, io, 0.5, 2) and not pcall(io.sub, io, 3, 2.9))
    )lua");
    EXPECT_LUA_ERROR(lua, "pb.varint_decoder('\\1', 1.5)", "truncated");
    EXPECT_LUA_ERROR(lua, "pb.varint_decoder('\\1', 2.5)", "position outside the buffer");
    EXPECT_LUA_ERROR(lua, "pb.varint_decoder('\\1', -1)", "position outside the buffer");
    EXPECT_LUA_ERROR(lua, "pb.varint_decoder('\\1', 0/0)", "position outside the buffer");
}

TEST_F(Pb, RandomBytesNeverCrashTheDecoders) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string data(rng() % 12, '\0');
        for (char& c : data) c = char(rng() % 3 == 0 ? 0xFF : rng());
        lua.setString("data", data);
        const std::string pos = std::to_string(rng() % 14);
        for (const char* f : {"pb.read_tag(data, P)", "pb.varint_decoder(data, P)",
                              "pb.signed_varint_decoder(data, P)", "pb.struct_unpack(100, data, P)"}) {
            std::string code = f;
            code.replace(code.find('P'), 1, pos);
            lua.run(code);
        }
    }
}
