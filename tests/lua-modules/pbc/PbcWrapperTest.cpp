// "protobuf.c" as game scripts use it, through a wrapper of the tests' own (wrapper.lua): every field
// type decoded from protoc's encoding and encoded again to what protoc reads back as the same text;
// defaults through the default metatables; patterns; check and enum_id.
#include "PbcTestState.h"

namespace {

// The base SetUp has to run first, because the wrapper registers the global `types` string that it
// loads. ASSERT_EQ stops the test there if the wrapper fails to load or to register, so no test
// body runs against a half-built state.
class PbcWrapper : public PbcTest {
  protected:
    void SetUp() override {
        PbcTest::SetUp();
        // Putting the loaded chunk in package.preload lets `require 'protobuf'` run wrapper.lua
        // once and cache its result. If the file fails to load, assert raises an error, run
        // returns a non-empty message, and the assertion fails.
        ASSERT_EQ(lua.run("package.preload.protobuf = assert(loadfile('" PBC_WRAPPER "'))\n"
                          "protobuf = require 'protobuf'\n"
                          "protobuf.register(types)"),
                  "");
    }
};

// The decode side shows how each wire type reaches Lua: fixed32 values come back as light
// userdata, fixed64 values as 8-byte strings, enums as names, and sub-messages as tables that read
// missing fields as defaults. The test then encodes the extracted plain table again and checks the
// result against both fixtures.
TEST_F(PbcWrapper, EveryFieldTypeRoundTripsThroughProtoc) {
    EXPECT_LUA_OK(lua, R"lua(
        local t = assert(protobuf.decode('types.Scalars', scalars))
        assert(t.i32 == -123456 and t.i64 == -9007199254740991 and t.u32 == 4000000000 and t.u64 == 2^53)
        assert(t.s32 == -2^31 and t.s64 == -2^62 and t.f32 == lightuserdata(4294967295))
        assert(t.f64 == ('\255'):rep(8) and t.sf32 == lightuserdata(4294967291) and hex(t.sf64) == 'eb7e16820befddee')
        assert(t.fl == 1.5 and t.db == -2.25e300 and t.flag == true and t.color == 'BLUE')
        assert(t.str == 'h\195\169llo\n' and t.raw == '\0\255\1')
        -- sub-messages expand on first use; what they lack reads as its default
        assert(t.inner.id == 5 and t.inner.child.id == 6 and t.inner.child.label == '')
        assert(t.inner.child.child.child.id == 0)
        assert(#t.items == 2 and t.items[1].id == 1 and t.items[1].label == '' and t.items[2].label == 'two')
        assert(#t.ints == 3 and t.ints[2] == -1 and t.packed_s64[3] == -2^53 and t.colors[2] == 'BLUE')
        assert(t.names[2] == '' and t.reals[1] == 0.1 and t.fixeds[2] == lightuserdata(4294967295))
        assert(t.flags[1] == false and t.wide[2] == unhex('0000000000000080'))
        local ok, message = pcall(function() return t.nothing end)
        assert(not ok and message:find('nothing'), 'a name that is not a field')
        encoded = protobuf.encode('types.Scalars', protobuf.extract(t))
    )lua");
    // protoc's text reading shows that the values agree, and the next check then also demands the
    // same bytes.
    EXPECT_EQ(protocDecode("types.Scalars", global("encoded")), readPbcFixture("scalars.txt"));
    EXPECT_EQ(global("encoded"), readPbcFixture("scalars.bin"));
}

// Decoding empty bytes yields each declared default, even through nested sub-messages. Encoding a
// table whose fields equal those defaults writes only what differs from them.
TEST_F(PbcWrapper, DefaultsAreReadAndNotWritten) {
    EXPECT_LUA_OK(lua, R"lua(
        local d = assert(protobuf.decode('types.Defaults', ''))
        assert(d.count == 7 and d.name == 'anon' and d.color == 'GREEN' and d.first == 'RED')
        assert(d.ratio == 0.5 and d.on == true and d.big == -9000000000 and d.ubig == 12345678901)
        assert(d.f32 == lightuserdata(77) and d.f64 == ('\0'):rep(8) and d.raw == '\1\2' and d.must == 0)
        assert(d.inner.id == 0 and d.inner.child.label == '' and #d.list == 0)
        defaults = protobuf.encode('types.Defaults', {count = 7, name = 'anon', color = 'GREEN', first = 'RED',
            ratio = 0.5, on = true, big = -9000000000, ubig = 12345678901, f32 = lightuserdata(77),
            f64 = ('\0'):rep(8), raw = '\1\2', must = 3, list = {1, 2}, inner = {}})
        zeroIsTrue = protobuf.encode('types.Scalars', {flag = 0})
        local ok, message = pcall(protobuf.encode, 'types.Scalars', {nope = 1})
        assert(not ok and message == 'nope', message)
    )lua");
    // Only inner, list and must appear in protoc's output. Every other field equals its declared
    // default and is not written, while must (3 against its default 0) is written. An empty
    // `inner` table is still written as an empty message.
    EXPECT_EQ(protocDecode("types.Defaults", global("defaults")), "inner {\n}\nlist: 1\nlist: 2\nmust: 3\n");
    // Lua treats 0 as true, so flag = 0 encodes as `flag: true`.
    EXPECT_EQ(protocDecode("types.Scalars", global("zeroIsTrue")), "flag: true\n");
}

// The pattern names a message type followed by fields, and pack takes the values in that order.
// Sub-messages go in as encoded strings, and repeated fields go in as tables. unpack returns a
// sub-message as a pair that decode takes as its second and third arguments, and an enum as its id
// (GREEN comes back as 2).
TEST_F(PbcWrapper, PatternsPackAndUnpackProtocsBytes) {
    EXPECT_LUA_OK(lua, R"lua(
        local fields = 'types.Scalars i32 u64 s64 f32 f64 db flag str color inner ints packed_s64 names items'
        packed = protobuf.pack(fields, -2, 12345678901234, -77, lightuserdata(3000000000), unhex('0807060504030201'),
                               0.25, true, 'pat', protobuf.enum_id('types.Color', 'GREEN'),
                               protobuf.encode('types.Inner', {id = 9}), {1, -2}, {-3, 4}, {'x', 'y'},
                               {protobuf.encode('types.Inner', {id = 10}), protobuf.encode('types.Inner', {label = 'eleven'})})
        local v = {protobuf.unpack(fields, patternBytes)}
        assert(v[1] == -2 and v[2] == 12345678901234 and v[3] == -77 and v[4] == lightuserdata(3000000000))
        assert(v[5] == unhex('0807060504030201') and v[6] == 0.25 and v[7] == true and v[8] == 'pat' and v[9] == 2)
        assert(protobuf.decode('types.Inner', v[10][1], v[10][2]).id == 9)
        assert(v[11][2] == -2 and v[12][1] == -3 and v[13][2] == 'y')
        assert(protobuf.decode('types.Inner', v[14][2][1], v[14][2][2]).label == 'eleven')
    )lua");
    EXPECT_EQ(protocDecode("types.Scalars", global("packed")), readPbcFixture("pattern.txt"));
}

// When encode is given a function, it calls that function with a userdata pointer, the length and
// the extra arguments, and returns whatever the function returns. A failed decode gives false and
// a message rather than raising.
TEST_F(PbcWrapper, ChecksEnumIdsAndPointers) {
    EXPECT_LUA_OK(lua, R"lua(
        assert(protobuf.check('types.Scalars') and not protobuf.check('types.Nope'))
        assert(protobuf.check('types.Scalars', 'i32') and not protobuf.check('types.Scalars', 'nope'))
        assert(protobuf.check('google.protobuf.FileDescriptorSet'))
        assert(protobuf.enum_id('types.Color', 'GREEN') == 2 and protobuf.enum_id('types.Color', 'PINK') == nil)
        -- encode handing the pointer to a function, which decodes from it
        local t = protobuf.encode('types.Inner', {id = 3, child = {label = 'p'}}, function(ptr, len, extra)
            assert(type(ptr) == 'userdata' and extra == 'extra')
            return protobuf.decode('types.Inner', ptr, len)
        end, 'extra')
        assert(t.id == 3 and t.child.label == 'p')
        local ok, message = protobuf.decode('types.Inner', '\8')
        assert(ok == false and message == 'decode context error')
        assert(protobuf.lasterror() == '')
    )lua");
}

} // namespace
