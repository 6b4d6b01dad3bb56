// "protobuf.c" called directly: registration, type codes, readers and writers against protoc's encoding
// of fixtures/pbc/scalars.txt, pbc's decoding rules, the event decoder, patterns and the gc object.
#include "ChainedFileSet.h"
#include "PbcTestState.h"

namespace {

// Checks the module table under both package.loaded['protobuf.c'] and protobuf.c, then counts its
// keys with pairs. The count must be exactly 37, the length of the names list, so an added
// function fails this test as well as a missing one. Each listed name must then be a function.
TEST_F(PbcTest, OpensAsTheDottedModuleWithAllItsFunctions) {
    EXPECT_LUA_OK(lua, R"lua(
        assert(package.loaded['protobuf.c'] == c and protobuf.c == c)
        local names = {'_env_new', '_env_register', '_env_type', '_env_enum_id', '_last_error', '_gc',
            '_add_pattern', '_add_rmessage', '_rmessage_new', '_rmessage_delete', '_rmessage_integer',
            '_rmessage_int32', '_rmessage_int64', '_rmessage_int52', '_rmessage_uint52', '_rmessage_real',
            '_rmessage_string', '_rmessage_message', '_rmessage_size', '_wmessage_new', '_wmessage_delete',
            '_wmessage_integer', '_wmessage_real', '_wmessage_string', '_wmessage_message', '_wmessage_int32',
            '_wmessage_int64', '_wmessage_int52', '_wmessage_uint52', '_wmessage_buffer',
            '_wmessage_buffer_string', '_decode', '_pattern_new', '_pattern_delete', '_pattern_size',
            '_pattern_pack', '_pattern_unpack'}
        local count = 0
        for _ in pairs(c) do count = count + 1 end
        assert(count == 37, count)
        for _, name in ipairs(names) do assert(type(c[name]) == 'function', name) end
    )lua");
}

// Three stages: sets that register whatever the order of their files, a table of inputs that must
// fail with a given last error, and synthetic sets built byte by byte that probe how imports and
// names already built are handled.
TEST_F(PbcTest, RegistrationFollowsPbcsRules) {
    // The Lua varint reader splits hand into its top-level entries, each a tag, a length varint
    // and that many bytes. start is where the length begins, so hand:sub(start - 1, ...) keeps a
    // one-byte tag too. For a tag 0x0a and a length 3 the piece is 5 bytes. Exactly two files are
    // expected, and registering them swapped must still give both poker types.
    EXPECT_LUA_OK(lua, R"lua(
        -- a new environment knows descriptor.proto; the set carrying it again is accepted
        local fresh = c._env_new()
        assert(c._env_type(fresh, 'google.protobuf.FileDescriptorSet') == true)
        c._env_register(fresh, types)
        c._env_register(fresh, types)
        assert(c._env_type(fresh, 'types.Scalars') == true)

        -- files in any order: the same set with its files reversed
        local function varint(s, i)
            local v, shift = 0, 0
            repeat
                local b = s:byte(i); i = i + 1
                v = v + (b % 128) * 2 ^ shift; shift = shift + 7
            until b < 128
            return v, i
        end
        local files, i = {}, 1
        while i <= #hand do
            local tag, len
            tag, i = varint(hand, i)
            local start = i
            len, i = varint(hand, i)
            files[#files + 1] = hand:sub(start - 1, i + len - 1)
            i = i + len
        end
        assert(#files == 2)
        local reversed = c._env_new()
        c._env_register(reversed, files[2] .. files[1])
        assert(c._env_type(reversed, 'poker.Hand') == true and c._env_type(reversed, 'poker.Card') == true)
    )lua");
    // Each row pairs a Lua expression given as the set with the text _last_error must hold
    // afterwards. The raised error is always 'register fail', so only the last error tells the
    // rows apart.
    const struct {
        // Spliced into the Lua source as code, so it is a quoted literal or the name of a global
        // (handAlone, brokenSet) rather than the bytes themselves.
        const char* data;
        // Compared exactly with the Lua global lastError once the chunk has run; an empty string
        // elsewhere in this test means success.
        const char* lastError;
    } failures[] = {
        {"'not a descriptor set'", "register open google.protobuf.FileDescriptorSet fail"},
        {"''", "register empty"},
        {"handAlone", "register dependency error"},
        {"brokenSet", "register open fail"},
    };
    // Must be set before the loop, because the last row names brokenSet as a global.
    lua.setString("brokenSet", readPbcFixture("broken-set.pb"));
    // Each row creates its own environment, so the error text of one failure cannot carry into the
    // next row's check.
    for (const auto& f : failures) {
        // The second _last_error call must return '', so reading the error also clears it; the
        // first read is saved to a global before that happens.
        EXPECT_LUA_OK(lua, std::string(R"lua(
            local e = c._env_new()
            local ok, message = pcall(c._env_register, e, )lua") +
                               f.data + R"lua()
            assert(not ok and message == 'register fail', message)
            lastError = c._last_error(e)
            assert(c._last_error(e) == '', 'reading the error clears it')
        )lua");
        // The saved text is compared in C++, and the row's data expression is streamed so a
        // failure names its row.
        EXPECT_EQ(global("lastError"), f.lastError) << f.data;
    }
    // Files with names and imports only: how the order of building treats imports and names.
    EXPECT_LUA_OK(lua, R"lua(
        -- one file of a set: field 1 of the set; in it, field 1 the name and field 3 each import
        local function file(name, ...)
            local function field(number, bytes) return string.char(number * 8 + 2, #bytes) .. bytes end
            local body = field(1, name)
            for _, import in ipairs({...}) do body = body .. field(3, import) end
            return field(1, body)
        end
        local cases = {
            {'two files wait for one import', file('a', 'c') .. file('b', 'c') .. file('c'), ''},
            {'an import listed twice', file('a', 'b', 'b') .. file('b'), 'register open fail'},
            {'a cycle', file('a', 'b') .. file('b', 'a'), 'register dependency error'},
            {'a file that imports itself', file('a', 'a'), 'register dependency error'},
            {'a known name is skipped, its imports unread',
             file('google/protobuf/descriptor.proto', 'missing'), ''},
            {'a second file of a name already built is skipped', file('x') .. file('x', 'missing'), ''},
        }
        for _, case in ipairs(cases) do
            local e = c._env_new()
            local ok = pcall(c._env_register, e, case[2])
            local lastError = c._last_error(e)
            assert(ok == (case[3] == '') and lastError == case[3], case[1] .. ': ' .. lastError)
        end
        -- files built before a failure stay registered
        local e = c._env_new()
        assert(not pcall(c._env_register, e, file('kept') .. file('waits', 'missing')))
        c._env_register(e, file('user', 'kept'))
    )lua");
}

// The files of a set listed each before its import are built in one pass: the time is measured by
// bench/lua-modules (PbcRegisterBench); here the set registers and its types work.
TEST_F(PbcTest, RegistersSixteenThousandFilesInReverseOrder) {
    // The types checked below run from chain.M0 to chain.M15999, each M's field previous typed as
    // the M before it, so the last message nests through the whole chain.
    lua.setString("chain", chainedFileSet(16000, true));
    // The encoding trace is '08 01' (value 1), then '12 06' (previous, 6 bytes), which holds '08
    // 02' and '12 02', which holds '08 03'. That is three levels, each inner length 4 bytes
    // shorter. The final register of the same set must not raise, because every file in it is
    // already known.
    EXPECT_LUA_OK(lua, R"lua(
        local e = c._env_new()
        c._env_register(e, chain)
        assert(c._env_type(e, 'chain.M0') and c._env_type(e, 'chain.M15999'))
        assert(select(2, c._env_type(e, 'chain.M15999', 'previous')) == 'chain.M15998')
        local w = c._wmessage_new(e, 'chain.M15999')
        c._wmessage_integer(w, 'value', 1)
        local previous = c._wmessage_message(w, 'previous')
        c._wmessage_integer(previous, 'value', 2)
        c._wmessage_integer(c._wmessage_message(previous, 'previous'), 'value', 3)
        local bytes = c._wmessage_buffer_string(w)
        assert(hex(bytes) == '08011206080212020803', hex(bytes))
        local r = assert(c._rmessage_new(e, 'chain.M15999', bytes))
        assert(c._rmessage_integer(c._rmessage_message(c._rmessage_message(r, 'previous'), 'previous'), 'value') == 3)
        c._env_register(e, chain) -- again: every file is known
    )lua");
}

// pbc's parser.lua writes "extensions N to max" with the end -1, which libprotobuf refuses; the range
// is taken to the largest field number, so the set registers (with its extension at that number) and
// its messages work. Extensions themselves are read as unknown fields.
TEST_F(PbcTest, ExtensionRangesToMaxFromPbcsParserRegister) {
    // The set comes from a fixture file rather than from the fixtures the test state registers, so
    // it is registered in a fresh environment below.
    lua.setString("parsedSet", readPbcFixture("parsed-set.pb"));
    // 536870911 is 2^29 - 1, the largest field number. Its tag (field << 3, wire type 0) is
    // 0xFFFFFFF8, which needs the five varint bytes f8 ff ff ff 0f. _env_type gives 0 for 'extra',
    // the same answer as for any unknown name. _decode leaves t.extra nil because unknown fields
    // are skipped. nested comes back as its raw bytes 0a 01 6e, since the callback returns them
    // unchanged.
    EXPECT_LUA_OK(lua, R"lua(
        local e = c._env_new()
        c._env_register(e, parsedSet)
        assert(c._env_type(e, 'parsed.Base', 'id') == 1)
        assert(select(2, c._env_type(e, 'parsed.Base', 'nested')) == 'parsed.Base.Nested')
        assert(c._env_type(e, 'parsed.Base', 'extra') == 0, 'an extension is no field')
        local w = c._wmessage_new(e, 'parsed.Base')
        c._wmessage_integer(w, 'id', 5)
        c._wmessage_string(c._wmessage_message(w, 'nested'), 'name', 'n')
        local bytes = c._wmessage_buffer_string(w)
        assert(hex(bytes) == '080512030a016e', hex(bytes))
        local withExtra = bytes .. unhex('f8ffffff0f01') -- extra (field 536870911) = 1
        local r = assert(c._rmessage_new(e, 'parsed.Base', withExtra))
        assert(c._rmessage_integer(r, 'id') == 5 and c._rmessage_string(c._rmessage_message(r, 'nested'), 'name') == 'n')
        local t = {}
        assert(c._decode(e, function(_, b) return b end, t, 'parsed.Base', withExtra))
        assert(t.id == 5 and t.nested == '\10\1n' and t.extra == nil)
    )lua");
}

// Weak and lazy message fields are plain message fields: registered, read, decoded and written, with
// protoc's encoding of the same message without those options as the oracle. libprotobuf's reflection
// refuses weak fields, so before they were cleared no field of such a type could be used at all.
TEST_F(PbcTest, WeakAndLazyFieldsArePlainMessageFields) {
    // Every option form reports code 6 with the type name options.Item. The repeated field lazies
    // reports 134, that is 128 + 6. After only plain is set the writer gives '\8\1', so message
    // fields that were never opened are not written. The final equality shows the writer emits
    // fields in the same order and encoding as optionsBytes.
    EXPECT_LUA_OK(lua, R"lua(
        for _, field in ipairs({'weak', 'lazy', 'unverified'}) do
            local code, name = c._env_type(env, 'options.Options', field)
            assert(code == 6 and name == 'options.Item', field)
        end
        assert(c._env_type(env, 'options.Options', 'lazies') == 134)

        local function id(m) return c._rmessage_integer(m, 'id') end
        local r = assert(c._rmessage_new(env, 'options.Options', optionsBytes))
        assert(c._rmessage_integer(r, 'plain') == 1 and id(c._rmessage_message(r, 'weak')) == 2)
        assert(id(c._rmessage_message(r, 'lazy')) == 3 and c._rmessage_size(r, 'lazies') == 2)
        assert(id(c._rmessage_message(r, 'lazies', 1)) == 5 and id(c._rmessage_message(r, 'unverified')) == 6)
        local t = {}
        assert(c._decode(env, function(_, b) return b end, t, 'options.Options', optionsBytes))
        assert(t.plain == 1 and t.weak == '\8\2' and t.lazy == '\8\3' and t.unverified == '\8\6')
        assert(#t.lazies == 2 and t.lazies[2] == '\8\5')

        local w = c._wmessage_new(env, 'options.Options')
        c._wmessage_integer(w, 'plain', 1)
        assert(c._wmessage_buffer_string(w) == '\8\1', 'the weak field unset')
        c._wmessage_integer(c._wmessage_message(w, 'weak'), 'id', 2)
        c._wmessage_integer(c._wmessage_message(w, 'lazy'), 'id', 3)
        c._wmessage_integer(c._wmessage_message(w, 'lazies'), 'id', 4)
        c._wmessage_integer(c._wmessage_message(w, 'lazies'), 'id', 5)
        c._wmessage_integer(c._wmessage_message(w, 'unverified'), 'id', 6)
        local bytes = c._wmessage_buffer_string(w)
        assert(bytes == optionsBytes, hex(bytes))
    )lua");
}

// The codes expected here follow a pattern. i32 and s32 share 1, i64 and s64 share 10, u32 and u64
// share 11, f32 and sf32 share 8, f64 and sf64 share 7, and fl and db share 2. flag is 3, the enum
// 4, str 5, a message 6 and raw 9. A repeated field adds 128, so packed_s64 is 128 + 10 = 138 and
// items is 128 + 6 = 134.
TEST_F(PbcTest, TypeCodesAndNestedTypeNames) {
    // Without a field name, _env_type answers true or false, and an enum type is false. With a
    // field name it answers 0 when the type or field is unknown. _env_enum_id returns no values at
    // all, not nil, for an unknown enum value or enum name, hence the select('#') checks.
    EXPECT_LUA_OK(lua, R"lua(
        local expected = {
            i32 = 1, i64 = 10, u32 = 11, u64 = 11, s32 = 1, s64 = 10, f32 = 8, f64 = 7, sf32 = 8, sf64 = 7,
            fl = 2, db = 2, flag = 3, str = 5, raw = 9, color = {4, 'types.Color'}, inner = {6, 'types.Inner'},
            items = {134, 'types.Inner'}, ints = 129, packed_s64 = 138, colors = {132, 'types.Color'},
            names = 133, reals = 130, fixeds = 136, flags = 131, wide = 135,
        }
        for field, want in pairs(expected) do
            local code, name = c._env_type(env, 'types.Scalars', field)
            if type(want) == 'table' then
                assert(code == want[1] and name == want[2], field .. ' ' .. code .. ' ' .. tostring(name))
            else
                assert(code == want and name == nil, field .. ' ' .. code)
            end
        end
        assert(c._env_type(env, 'types.Scalars') == true)
        assert(c._env_type(env, 'types.Scalars', nil) == true)
        assert(c._env_type(env, 'types.Nothing') == false)
        assert(c._env_type(env, 'types.Color') == false, 'an enum is not a message type')
        assert(c._env_type(env, 'types.Nothing', 'i32') == 0)
        assert(c._env_type(env, 'types.Scalars', 'nothing') == 0)
        -- proto3 oneof members and map entries are plain fields
        assert(c._env_type(env, 'types3.Values', 'a') == 5 and c._env_type(env, 'types3.Values', 'b') == 1)
        assert(select(2, c._env_type(env, 'types3.Values', 'table')) == 'types3.Values.TableEntry')

        assert(c._env_enum_id(env, 'types.Color', 'BLUE') == 3)
        assert(select('#', c._env_enum_id(env, 'types.Color', 'PINK')) == 0)
        assert(select('#', c._env_enum_id(env, 'types.Paint', 'BLUE')) == 0)
    )lua");
}

// First every reader form on the protoc fixture and on an empty Defaults message, then calls that
// must raise, then constructor failures that return nothing and leave a last error.
TEST_F(PbcTest, ReadersGiveEveryValueForm) {
    // _rmessage_integer keeps the low 32 bits signed: 4000000000 reads as 4000000000 - 2^32 =
    // -294967296, while _rmessage_uint52 gives it whole. The 32-bit fixed forms return a light
    // userdata holding the bits (4294967291 is 2^32 - 5), and the 64-bit forms return 8-byte
    // little-endian strings. Indexes start at 0, so 'items', 1 is the second item. An index at or
    // past the size, or negative, gives nil. _rmessage_message on an unknown name gives NULL where
    // _rmessage_integer raises.
    EXPECT_LUA_OK(lua, R"lua(
        local m = assert(c._rmessage_new(env, 'types.Scalars', scalars))
        assert(c._rmessage_integer(m, 'i32') == -123456)
        assert(c._rmessage_integer(m, 'u32') == 4000000000 - 2^32, 'the low 32 bits, signed')
        assert(c._rmessage_integer(m, 'color') == 3 and c._rmessage_integer(m, 'flag') == 1)
        assert(c._rmessage_int52(m, 'i64') == -9007199254740991 and c._rmessage_int52(m, 's64') == -2^62)
        assert(c._rmessage_uint52(m, 'u32') == 4000000000 and c._rmessage_uint52(m, 'u64') == 2^53)
        assert(c._rmessage_integer(m, 's32') == -2^31)
        assert(c._rmessage_int32(m, 'f32') == lightuserdata(4294967295))
        assert(c._rmessage_int32(m, 'sf32') == lightuserdata(4294967291))
        assert(c._rmessage_int64(m, 'f64') == ('\255'):rep(8))
        assert(hex(c._rmessage_int64(m, 'sf64')) == 'eb7e16820befddee')
        assert(c._rmessage_real(m, 'fl') == 1.5 and c._rmessage_real(m, 'db') == -2.25e300)
        assert(c._rmessage_string(m, 'str') == 'h\195\169llo\n' and c._rmessage_string(m, 'raw') == '\0\255\1')
        assert(c._rmessage_string(m, 'color') == 'BLUE')
        local inner = c._rmessage_message(m, 'inner')
        assert(c._rmessage_integer(inner, 'id') == 5 and c._rmessage_string(inner, 'label') == 'in')
        assert(c._rmessage_integer(c._rmessage_message(inner, 'child'), 'id') == 6)
        assert(c._rmessage_string(c._rmessage_message(m, 'items', 1), 'label') == 'two')
        assert(c._rmessage_size(m, 'items') == 2 and c._rmessage_size(m, 'ints') == 3)
        assert(c._rmessage_size(m, 'inner') == 1 and c._rmessage_size(m, 'nothing') == 0)
        assert(c._rmessage_integer(m, 'ints', 2) == 300 and c._rmessage_int52(m, 'packed_s64', 2) == -2^53)
        assert(c._rmessage_string(m, 'colors', 1) == 'BLUE' and c._rmessage_real(m, 'reals', 0) == 0.1)
        assert(c._rmessage_int64(m, 'wide', 1) == unhex('0000000000000080'))
        assert(c._rmessage_integer(m, 'ints', 3) == nil and c._rmessage_integer(m, 'ints', -1) == nil)
        assert(c._rmessage_message(m, 'items', 2) == nil)
        assert(c._rmessage_message(m, 'nothing') == lightuserdata(0), 'an unknown name gives NULL')

        -- absent fields read as their declared or implicit defaults
        local d = assert(c._rmessage_new(env, 'types.Defaults', ''))
        assert(c._rmessage_integer(d, 'count') == 7 and c._rmessage_size(d, 'count') == 0)
        assert(c._rmessage_string(d, 'name') == 'anon' and c._rmessage_string(d, 'raw') == '\1\2')
        assert(c._rmessage_string(d, 'color') == 'GREEN' and c._rmessage_integer(d, 'color') == 2)
        assert(c._rmessage_string(d, 'first') == 'RED', 'an enum without default: its first value')
        assert(c._rmessage_real(d, 'ratio') == 0.5 and c._rmessage_integer(d, 'on') == 1)
        assert(c._rmessage_int52(d, 'big') == -9000000000 and c._rmessage_uint52(d, 'ubig') == 12345678901)
        assert(c._rmessage_int32(d, 'f32') == lightuserdata(77) and c._rmessage_int64(d, 'f64') == ('\0'):rep(8))
        local empty = c._rmessage_message(d, 'inner')
        assert(c._rmessage_integer(empty, 'id') == 0 and c._rmessage_string(empty, 'label') == '')
        assert(c._rmessage_size(d, 'list') == 0)

        -- a sub-message stays readable after its root's handle is deleted
        c._rmessage_delete(m)
        collectgarbage()
        assert(c._rmessage_integer(inner, 'id') == 5)
    )lua");
    // Each call string is appended after a fresh reader m, so the last row deletes that reader
    // itself before using it. The rows cover an unknown field, a field of the wrong kind, nil, an
    // environment passed as a reader, a NULL light userdata and a deleted reader.
    const struct {
        const char* call;
        const char* error;
    } refused[] = {
        {"c._rmessage_integer(m, 'nothing')", "no field 'nothing' in types.Scalars"},
        {"c._rmessage_integer(m, 'str')", "not an integer field"},
        {"c._rmessage_real(m, 'i32')", "not a real field"},
        {"c._rmessage_string(m, 'i32')", "not a string field"},
        {"c._rmessage_message(m, 'i32')", "not a message field"},
        {"c._rmessage_integer(nil, 'i32')", "userdata 1 is nil"},
        {"c._rmessage_integer(env, 'i32')", "protobuf.c.rmessage expected"},
        {"c._rmessage_integer(lightuserdata(0), 'i32')", "protobuf.c.rmessage expected"},
        {"c._rmessage_delete(m); c._rmessage_integer(m, 'i32')", "the message has been deleted"},
    };
    // The reader is built in the same chunk as the call, so each row starts from an undeleted m.
    for (const auto& r : refused)
        EXPECT_LUA_ERROR(
            lua, std::string("local m = c._rmessage_new(env, 'types.Scalars', scalars) ") + r.call, r.error);
    // scalars:sub(1, 7) cuts the first field short. i32 is -123456, a negative int32 written as a
    // 10-byte varint after its tag, so 7 bytes end inside it. Both failures return no values and
    // leave distinct texts in _last_error.
    EXPECT_LUA_OK(lua, R"lua(
        assert(select('#', c._rmessage_new(env, 'types.Nothing', scalars)) == 0)
        assert(c._last_error(env) == 'Proto not found')
        assert(select('#', c._rmessage_new(env, 'types.Scalars', scalars:sub(1, 7))) == 0)
        assert(c._last_error(env) == 'decode context error')
    )lua");
}

// Wire data against pbc's rules, through both decoders: the reader and _decode.
TEST_F(PbcTest, DecodingFollowsPbcsWireRules) {
    // Each case is a types.Scalars message in hex, with spaces between fields for reading. A case
    // says whether both decoders accept it and, if so, what to assert.
    const struct {
        const char* name;
        // Spaces are stripped before use. Tags above field 15 take two bytes: 8a01 is 138 = field
        // 17, wire type 2; c806 is 840 = field 105, wire type 0.
        const char* hex; // a types.Scalars
        // When false, both decoders must refuse and the last error must be 'decode context error'.
        bool ok;
        // Lua statements concatenated without a separator still parse, so the multi-assert checks
        // need no semicolons. t holds callback results of the form 'Type:hex'.
        const char* check; // run with `m` (reader) and `t` (decoded table) when ok
    } cases[] = {
        {"empty", "", true, "assert(next(t) == nil and c._rmessage_size(m, 'i32') == 0)"},
        {"unknown fields of every wire type are skipped",
         "c80601 c9060000000000000000 ca06026869 cb06c80601cc06 cd0600000000 0805", true,
         "assert(t.i32 == 5 and c._rmessage_integer(m, 'i32') == 5)"},
        {"a singular sub-message: the last occurrence, not merged", "8a01020805 920100 8a0103120178", true,
         "assert(c._rmessage_integer(c._rmessage_message(m, 'inner'), 'id') == 0)"
         "assert(c._rmessage_string(c._rmessage_message(m, 'inner'), 'label') == 'x')"
         "assert(t.inner == 'types.Inner:120178' and #t.items == 1)"},
        {"the last occurrence of a scalar", "0801 0802", true,
         "assert(t.i32 == 2 and c._rmessage_integer(m, 'i32') == 2)"},
        {"an unknown enum number leaves the field out", "8001 09", true,
         "assert(t.color == nil and c._rmessage_size(m, 'color') == 0 and c._rmessage_string(m, 'color') == "
         "'RED')"},
        {"a varint field as fixed32", "0d01000000", false, nullptr},
        {"an unpacked field sent packed", "9a01020102", false, nullptr},
        {"a packed field sent unpacked", "a00102", false, nullptr},
        {"a truncated varint", "08ff", false, nullptr},
        {"a length past the end", "720568", false, nullptr},
        {"a partial packed element", "ba0103000000", false, nullptr},
        {"field number 0", "0001", false, nullptr},
        {"an unterminated unknown group", "cb0608 01", false, nullptr},
        {"wire type 7", "cf06", false, nullptr},
    };
    // In the skipped-fields case, field 105 appears once per wire type: a varint, 8 fixed bytes, 2
    // length-delimited bytes, a group cb06 closed by cc06, and 4 fixed bytes. The case still
    // reaches 0805, so i32 is 5.
    for (const auto& k : cases) {
        // Built character by character, so the table's strings stay readable with spaces while the
        // Lua side receives plain hex.
        std::string hex;
        for (const char* p = k.hex; *p; ++p)
            if (*p != ' ') hex += *p;
        // Passed as hex text and turned into bytes by unhex inside Lua, so no embedded NUL has to
        // cross the C++ string literal.
        lua.setString("wire", hex);
        const std::string check = k.check ? k.check : "";
        // Both decoders run on the same bytes; a reader that is nil must coincide with _decode
        // returning false. On success, assert(ok) and the case's check are appended; otherwise
        // assert(not ok). For the sub-message case, the last 8a01 occurrence holds only 120178
        // (label 'x'), so id reads 0 rather than the 5 from the first occurrence.
        EXPECT_LUA_OK(lua, R"lua(
            local data = unhex(wire)
            m = c._rmessage_new(env, 'types.Scalars', data)
            t = {}
            local ok = c._decode(env, function(name, bytes) return name .. ':' .. hex(bytes) end, t,
                                 'types.Scalars', data)
            assert(ok == (m ~= nil), 'the two decoders agree')
            result = ok
            if not ok then assert(c._last_error(env) == 'decode context error') end
        )lua" + (k.ok ? "assert(ok)\n" + check : std::string("assert(not ok)")))
            << k.name;
    }
}

// The metatable's __newindex raises, so the passing run shows _decode stores fields with raw sets.
// The callback runs once per sub-message (inner plus two items = 3 calls), and its return value
// becomes the field's value. Booleans come back as true or false, enums as names, 32-bit fixed
// values as light userdata and 64-bit fixed values as 8-byte strings. 1 / t.reals[2] < 0 shows the
// sign of -0.0 survives decoding.
TEST_F(PbcTest, DecodeGivesPbcsValueForms) {
    // Decoding t.inner[2] again with a callback that returns bytes shows child as its raw encoding
    // '\8\6', that is field 1 = 6.
    EXPECT_LUA_OK(lua, R"lua(
        local calls = {}
        local t = setmetatable({}, {__newindex = function() error('fields are set raw') end})
        assert(c._decode(env, function(name, bytes) calls[#calls + 1] = name; return {name, bytes} end, t,
                         'types.Scalars', scalars) == true)
        assert(t.i32 == -123456 and t.i64 == -9007199254740991 and t.u32 == 4000000000 and t.u64 == 2^53)
        assert(t.s32 == -2^31 and t.s64 == -2^62 and t.sf32 == lightuserdata(4294967291))
        assert(t.f32 == lightuserdata(4294967295) and t.f64 == ('\255'):rep(8))
        assert(hex(t.sf64) == 'eb7e16820befddee' and t.fl == 1.5 and t.db == -2.25e300 and t.flag == true)
        assert(t.str == 'h\195\169llo\n' and t.raw == '\0\255\1' and t.color == 'BLUE')
        assert(t.inner[1] == 'types.Inner' and #calls == 3)
        local inner = {}
        assert(c._decode(env, function(n, b) return b end, inner, t.inner[1], t.inner[2]))
        assert(inner.id == 5 and inner.label == 'in' and inner.child == '\8\6')
        assert(#t.items == 2 and t.items[2][1] == 'types.Inner')
        local function same(a, b)
            if #a ~= #b then return false end
            for i = 1, #a do if a[i] ~= b[i] then return false end end
            return true
        end
        assert(same(t.ints, {0, -1, 300}) and same(t.packed_s64, {-1, 1, -2^53}))
        assert(same(t.colors, {'RED', 'BLUE'}) and same(t.names, {'a', ''}) and same(t.reals, {0.1, 0}))
        assert(1 / t.reals[2] < 0, 'negative zero')
        assert(same(t.fixeds, {lightuserdata(0), lightuserdata(4294967295)}) and same(t.flags, {false, true}))
        assert(same(t.wide, {unhex('0100000000000000'), unhex('0000000000000080')}))

        assert(c._decode(env, print, {}, 'types.Nothing', scalars) == false)
        assert(c._last_error(env) == 'Proto not found')
        -- a callback's error goes through
        local ok, message = pcall(c._decode, env, function() error('callback says no') end, {}, 'types.Scalars', scalars)
        assert(not ok and message:find('callback says no'))
    )lua");
}

// Every field of the fixture is written, and the result must equal the fixture byte for byte, so
// write order and encodings match protoc's. -1 / math.huge produces -0.0 for the second real, and
// lightuserdata(1) for wide encodes as 01 followed by seven zero bytes.
TEST_F(PbcTest, WritersBuildProtocsBytes) {
    // Reading only 11 bytes of the pointer form gives i32 but no i64. The tag 08 plus the 10-byte
    // varint of -123456 is exactly 11 bytes. After the writer is deleted, both handed-out pointers
    // are refused, including one taken through a freshly required module. A zero length is
    // accepted with any pointer.
    EXPECT_LUA_OK(lua, R"lua(
        local w = c._wmessage_new(env, 'types.Scalars')
        c._wmessage_integer(w, 'i32', -123456)
        c._wmessage_int52(w, 'i64', -9007199254740991)
        c._wmessage_uint52(w, 'u32', 4000000000)
        c._wmessage_uint52(w, 'u64', 2^53)
        c._wmessage_integer(w, 's32', -2^31)
        c._wmessage_int52(w, 's64', -2^62)
        c._wmessage_int32(w, 'f32', lightuserdata(4294967295))
        c._wmessage_int64(w, 'f64', ('\255'):rep(8))
        c._wmessage_int32(w, 'sf32', lightuserdata(4294967291))
        c._wmessage_int64(w, 'sf64', unhex('eb7e16820befddee'))
        c._wmessage_real(w, 'fl', 1.5)
        c._wmessage_real(w, 'db', -2.25e300)
        c._wmessage_integer(w, 'flag', 1)
        c._wmessage_string(w, 'str', 'h\195\169llo\n')
        c._wmessage_string(w, 'raw', '\0\255\1')
        c._wmessage_string(w, 'color', 'BLUE')
        local inner = c._wmessage_message(w, 'inner')
        c._wmessage_integer(inner, 'id', 5)
        c._wmessage_string(inner, 'label', 'in')
        c._wmessage_integer(c._wmessage_message(inner, 'child'), 'id', 6)
        c._wmessage_integer(c._wmessage_message(w, 'items'), 'id', 1)
        local two = c._wmessage_message(w, 'items')
        c._wmessage_integer(two, 'id', 2)
        c._wmessage_string(two, 'label', 'two')
        for _, v in ipairs({0, -1, 300}) do c._wmessage_integer(w, 'ints', v) end
        for _, v in ipairs({-1, 1, -2^53}) do c._wmessage_int52(w, 'packed_s64', v) end
        c._wmessage_string(w, 'colors', 'RED'); c._wmessage_string(w, 'colors', 'BLUE')
        c._wmessage_string(w, 'names', 'a'); c._wmessage_string(w, 'names', '')
        c._wmessage_real(w, 'reals', 0.1); c._wmessage_real(w, 'reals', -1 / math.huge)
        c._wmessage_int32(w, 'fixeds', lightuserdata(0)); c._wmessage_int32(w, 'fixeds', lightuserdata(4294967295))
        c._wmessage_integer(w, 'flags', 0); c._wmessage_integer(w, 'flags', 1)
        c._wmessage_int64(w, 'wide', lightuserdata(1)); c._wmessage_int64(w, 'wide', unhex('0000000000000080'))
        local bytes = c._wmessage_buffer_string(w)
        assert(bytes == scalars, hex(bytes))

        -- the pointer form: readable by the decoders until the writer is deleted
        local ptr, len = c._wmessage_buffer(w)
        assert(type(ptr) == 'userdata' and len == #scalars)
        assert(c._rmessage_integer(c._rmessage_new(env, 'types.Scalars', ptr, len), 'i32') == -123456)
        local t = {}
        assert(c._decode(env, print, t, 'types.Scalars', ptr, 11) and t.i32 == -123456 and t.i64 == nil)
        local p2, l2 = c._wmessage_buffer(w)
        -- opening the module again keeps what was handed out
        package.loaded['protobuf.c'] = nil
        assert(require('protobuf.c')._rmessage_new(env, 'types.Scalars', p2, l2))
        c._wmessage_delete(w)
        for _, p in ipairs({ptr, p2}) do
            local ok, message = pcall(c._rmessage_new, env, 'types.Scalars', p, len)
            assert(not ok and message:find('not to protobuf data that is still alive'), message)
        end
        assert(c._rmessage_new(env, 'types.Scalars', lightuserdata(12345), 0), 'zero bytes from anywhere')
    )lua");
}

// pbc treats string and bytes fields alike, and games keep binary payloads in string fields: such a
// value is written, encoded again and again and read back byte for byte without a word on standard error
// (libprotobuf logs a line at every encode of a string field that is not UTF-8), and the field keeps its
// type code and its default.
TEST_F(PbcTest, AStringFieldCarriesBytesQuietly) {
    // Standard error is captured around the whole run, so any line logged while encoding a
    // non-UTF-8 string field fails the last expectation.
    testing::internal::CaptureStderr();
    // The expected bytes are built by hand. '\114' is field 14, wire type 2 (str), and '\10' is
    // #binary = 10. '\138\1' is field 17 (inner) with length 12: tag '\18' (field 2, label),
    // length byte, and 10 bytes. '\178\1' is field 22 (names). Encoding five times checks that
    // repeated buffer calls give the same bytes. Writing the escaped default writes nothing, while
    // binary in that field encodes under '\122', field 15.
    const std::string error = lua.run(R"lua(
        local binary = '\255\254binary\0\128'
        local w = c._wmessage_new(env, 'types.Scalars')
        c._wmessage_string(w, 'str', binary)
        c._wmessage_string(c._wmessage_message(w, 'inner'), 'label', binary)
        c._wmessage_string(w, 'names', binary)
        local expected = '\114\10' .. binary .. '\138\1\12\18\10' .. binary .. '\178\1\10' .. binary
        for _ = 1, 5 do
            local bytes = c._wmessage_buffer_string(w)
            assert(bytes == expected, hex(bytes))
            local ptr, len = c._wmessage_buffer(w)
            assert(len == #expected)
        end

        local r = assert(c._rmessage_new(env, 'types.Scalars', expected))
        assert(c._rmessage_string(r, 'str') == binary and c._rmessage_string(r, 'names', 0) == binary)
        assert(c._rmessage_string(c._rmessage_message(r, 'inner'), 'label') == binary)
        local t = {}
        assert(c._decode(env, function(_, b) return b end, t, 'types.Scalars', expected))
        assert(t.str == binary and t.names[1] == binary)
        local p = c._pattern_new(env, 'types.Scalars', 'str %s names %a')
        local str, names = c._pattern_unpack(p, 'sS', 0, expected)
        assert(str == binary and names[1] == binary)
        assert(c._pattern_pack(p, 'sS', 0, binary, {binary}) == '\114\10' .. binary .. '\178\1\10' .. binary)

        -- the type codes and the defaults are those of the declarations
        assert(c._env_type(env, 'types.Scalars', 'str') == 5 and c._env_type(env, 'types.Scalars', 'names') == 133)
        assert(c._env_type(env, 'types.Scalars', 'raw') == 9 and c._env_type(env, 'types.Defaults', 'name') == 5)
        assert(c._env_type(env, 'types.Defaults', 'escaped') == 5 and c._env_type(env, 'types.Defaults', 'raw') == 9)
        assert(c._env_type(env, 'google.protobuf.FileDescriptorProto', 'name') == 5)
        local escaped = 'tab\t q" b\\s \0 \1\127 \195\169 end'
        local d = assert(c._rmessage_new(env, 'types.Defaults', ''))
        assert(c._rmessage_string(d, 'escaped') == escaped and c._rmessage_string(d, 'name') == 'anon')
        assert(c._rmessage_string(d, 'raw') == '\1\2')
        p = c._pattern_new(env, 'types.Defaults', 'escaped %s raw %s')
        local e, raw = c._pattern_unpack(p, 'ss', 0, '')
        assert(e == escaped and raw == '\1\2')
        w = c._wmessage_new(env, 'types.Defaults')
        c._wmessage_string(w, 'escaped', escaped)
        assert(c._wmessage_buffer_string(w) == '', 'a default is not written')
        c._wmessage_string(w, 'escaped', binary)
        assert(c._wmessage_buffer_string(w) == '\122\10' .. binary)
    )lua");
    // Read after lua.run has returned, so it holds everything written to standard error during the
    // chunk.
    const std::string logged = testing::internal::GetCapturedStderr();
    // An empty string from run is taken as the chunk finishing without a Lua error.
    EXPECT_EQ(error, "");
    EXPECT_EQ(logged, "");
}

// Only the required field must is written, as '\112\0': 112 is field 14 << 3 with wire type 0,
// then the value 0. Every optional field set to its default is dropped. 2^32 + 5 is truncated to
// 5, and NaN writes nothing. In the proto3 trace, values gives 0801 0802 unpacked, a gives 1a0178,
// b gives 2003, and the map entry gives 2a05 with 0a016b 1004 inside.
TEST_F(PbcTest, WritersSkipDefaultsAndTruncateLikePbc) {
    EXPECT_LUA_OK(lua, R"lua(
        local function encode(typename, fill)
            local w = c._wmessage_new(env, typename)
            fill(w)
            return c._wmessage_buffer_string(w)
        end
        -- optional fields equal to their declared or implicit default are not written; required ones are
        assert(encode('types.Defaults', function(w)
            c._wmessage_integer(w, 'count', 7); c._wmessage_string(w, 'name', 'anon')
            c._wmessage_string(w, 'color', 'GREEN'); c._wmessage_string(w, 'first', 'RED')
            c._wmessage_real(w, 'ratio', 0.5); c._wmessage_integer(w, 'on', 1)
            c._wmessage_int52(w, 'big', -9000000000); c._wmessage_uint52(w, 'ubig', 12345678901)
            c._wmessage_int32(w, 'f32', lightuserdata(77)); c._wmessage_int64(w, 'f64', ('\0'):rep(8))
            c._wmessage_string(w, 'raw', '\1\2'); c._wmessage_integer(w, 'must', 0)
        end) == '\112\0')
        assert(encode('types.Scalars', function(w)
            c._wmessage_integer(w, 'i32', 0); c._wmessage_string(w, 'str', ''); c._wmessage_real(w, 'db', 0)
            c._wmessage_integer(w, 'flag', 0); c._wmessage_string(w, 'color', 'RED')
        end) == '')
        -- a value set before a default is kept, as pbc writes the first and skips the second
        assert(encode('types.Scalars', function(w)
            c._wmessage_integer(w, 'i32', 9); c._wmessage_integer(w, 'i32', 0)
        end) == '\8\9')
        -- _wmessage_integer truncates to 32 bits and sign-extends: 10 bytes for a negative int32
        assert(hex(encode('types.Scalars', function(w) c._wmessage_integer(w, 'i32', -2) end)) == '08feffffffffffffffff01')
        assert(encode('types.Scalars', function(w) c._wmessage_integer(w, 'i32', 2^32 + 5) end) == '\8\5')
        assert(encode('types.Scalars', function(w) c._wmessage_integer(w, 'i32', 0/0) end) == '')
        -- proto3 files follow proto2 rules: no implicit packing, defaults skipped, oneof members both kept
        assert(hex(encode('types3.Values', function(w)
            c._wmessage_integer(w, 'values', 1); c._wmessage_integer(w, 'values', 2)
            c._wmessage_integer(w, 'plain', 0); c._wmessage_integer(w, 'opt', 0)
            c._wmessage_string(w, 'a', 'x'); c._wmessage_integer(w, 'b', 3)
            local entry = c._wmessage_message(w, 'table')
            c._wmessage_string(entry, 'key', 'k'); c._wmessage_integer(entry, 'value', 4)
        end)) == '080108021a017820032a050a016b1004')
    )lua");
    // Each row runs after a fresh writer w. Unlike _rmessage_new, which returns nothing,
    // _wmessage_new raises on an unknown type. The int32 forms need a light userdata, and the
    // int64 forms an 8-byte string or a light userdata. A negative value, even -0.5, is refused by
    // _wmessage_uint52.
    const struct {
        const char* call;
        const char* error;
    } refused[] = {
        {"c._wmessage_string(w, 'color', 2)", "Write string error : 2"},
        {"c._wmessage_int32(w, 'f32', 5)", "Need a lightuserdata for int32"},
        {"c._wmessage_int64(w, 'f64', '1234')", "Need an 8 length string for int64"},
        {"c._wmessage_int64(w, 'f64', 5)", "Need an int64 type"},
        {"c._wmessage_uint52(w, 'u64', -1)", "negative number : -1 passed to unsigned field"},
        {"c._wmessage_uint52(w, 'u64', -0.5)", "negative number : -0.5 passed to unsigned field"},
        {"c._wmessage_new(env, 'types.Nothing')", "unknown message type 'types.Nothing'"},
        {"c._wmessage_integer(w, 'nothing', 1)", "no field 'nothing' in types.Scalars"},
        {"c._wmessage_integer(w, 'str', 1)", "not an integer field"},
        {"c._wmessage_real(w, 'i32', 1)", "not a real field"},
        {"c._wmessage_string(w, 'i32', '1')", "not a string field"},
        {"c._wmessage_message(w, 'i32')", "not a message field"},
        {"c._wmessage_integer(w, 'i32')", "number expected"},
        {"c._wmessage_integer(w, 'i32', 'x')", "number expected"},
        {"c._wmessage_delete(w); c._wmessage_integer(w, 'i32', 1)", "the message has been deleted"},
    };
    // The writer and the call share one chunk, so the deleting row deletes its own w.
    for (const auto& r : refused)
        EXPECT_LUA_ERROR(lua, std::string("local w = c._wmessage_new(env, 'types.Scalars') ") + r.call,
                         r.error);
}

// The pattern names 12 fields and the letters 'iupxrbsimISM' give one per field in order. Packing
// -2 with everything else at the values it expects gives only '08 fe ff ff ff 0f', a 5-byte int32
// where the writer produced 10. A sub-message unpacks to a {pointer, length} table, which
// _rmessage_new can read, and repeated messages accept either bytes or such a pair.
TEST_F(PbcTest, PatternsPackAndUnpack) {
    // Unpacking '' gives defaults, with color at 1 and inner as {NULL, 0}. A lone '\8' returns no
    // values. The pointer and length from _wmessage_buffer fill the data argument as two values.
    EXPECT_LUA_OK(lua, R"lua(
        assert(c._pattern_size('ibrsmxudIS') == 200)
        local p = c._pattern_new(env, 'types.Scalars', '@i32 %d u64 %D f32 %d f64 %D db %F flag %d str %s color %d inner %s ints %a names %a items %a')
        local letters = 'iupxrbsimISM'
        local size = c._pattern_size(letters)
        -- an int32 is 5 bytes when negative in pattern mode
        local bytes = c._pattern_pack(p, letters, size, -2, 0, lightuserdata(0), ('\0'):rep(8), 0, false, '', 1,
                                      '', {}, {}, {})
        assert(hex(bytes) == '08feffffff0f', hex(bytes))
        bytes = c._pattern_pack(p, letters, size, 7, 2^40, lightuserdata(3000000000), unhex('0800000000000001'),
                                0.25, true, 'pat', 2, '\8\9', {1, -2}, {'x', 'y'}, {'\8\10', {lightuserdata(0), 0}})
        local v = {c._pattern_unpack(p, letters, size, bytes)}
        assert(#v == 12)
        assert(v[1] == 7 and v[2] == 2^40 and v[3] == lightuserdata(3000000000) and hex(v[4]) == '0800000000000001')
        assert(v[5] == 0.25 and v[6] == true and v[7] == 'pat' and v[8] == 2)
        assert(type(v[9]) == 'table' and v[9][2] == 2)
        assert(c._rmessage_integer(c._rmessage_new(env, 'types.Inner', v[9][1], v[9][2]), 'id') == 9)
        assert(#v[10] == 2 and v[10][2] == -2 and v[11][2] == 'y' and #v[12] == 2 and v[12][2][2] == 0)
        -- absent fields give their defaults; a sub-message {NULL, 0}
        v = {c._pattern_unpack(p, letters, size, '')}
        assert(v[1] == 0 and v[3] == lightuserdata(0) and v[4] == ('\0'):rep(8) and v[6] == false and v[8] == 1)
        assert(v[9][1] == lightuserdata(0) and v[9][2] == 0 and #v[10] == 0)
        assert(c._rmessage_new(env, 'types.Inner', v[9][1], v[9][2]))
        -- bad data answers nothing
        assert(select('#', c._pattern_unpack(p, letters, size, '\8')) == 0)
        -- the pointer form of the input
        local w = c._wmessage_new(env, 'types.Scalars')
        c._wmessage_integer(w, 'i32', 11)
        assert(c._pattern_unpack(p, letters, size, c._wmessage_buffer(w)) == 11)
    )lua");
    // Expected texts are matched as written, including the spelling 'patten'. The rows cover an
    // unknown field, a format that does not fit a field, a repeated field without %a, a field
    // missing its format, and an unknown type.
    const struct {
        const char* call;
        const char* error;
    } refused[] = {
        {"c._pattern_new(env, 'types.Scalars', 'nothing %d')",
         "create patten types.Scalars (nothing %d) failed"},
        {"c._pattern_new(env, 'types.Scalars', 'i32 %F')", "create patten types.Scalars (i32 %F) failed"},
        {"c._pattern_new(env, 'types.Scalars', 'ints %d')", "create patten"},
        {"c._pattern_new(env, 'types.Scalars', 'i32')", "create patten"},
        {"c._pattern_new(env, 'types.Nothing', 'i32 %d')", "create patten types.Nothing"},
        {"c._pattern_pack(p, 'iQ', 0, 1, {})", "unknown format Q"},
        {"c._pattern_pack(p, 'iI', 0, 1, 2)", "need table for array type"},
        {"c._pattern_pack(p, 'i', 0, 1)", "the pattern has 2 fields, the letters name 1"},
        {"c._pattern_pack(p, 'sI', 0, 1, {})", "format s does not fit field 'i32'"},
        {"c._pattern_pack(p, 'iI', 0, {}, {})", "number expected for field 'i32'"},
        {"c._pattern_pack(p, 'iI', 0, 1, {1, 'x'})", "number expected for field 'ints'"},
        {"c._pattern_unpack(p, 'ii', 0, '')", "format i does not fit field 'ints'"},
        {"c._pattern_delete(p); c._pattern_pack(p, 'iI', 0, 1, {})", "the pattern has been deleted"},
    };
    // Every row starts from the two-field pattern 'i32 %d ints %a', which is why the count error
    // names 2 fields.
    for (const auto& r : refused)
        EXPECT_LUA_ERROR(
            lua, std::string("local p = c._pattern_new(env, 'types.Scalars', 'i32 %d ints %a') ") + r.call,
            r.error);
}

// _add_rmessage and _add_pattern hand objects to the gc object. Calling its __gc directly deletes
// them and the environment it was made from. The reader kept out of it and the writer never added
// keep working, since the types outlive the environment handle. A second __gc call on the same
// object is allowed, while one on a plain table raises. The second half drops gc2 and collects,
// after which r2 and e2 are both refused.
TEST_F(PbcTest, TheGcObjectDeletesWhatItWasGiven) {
    EXPECT_LUA_OK(lua, R"lua(
        local e = c._env_new()
        c._env_register(e, types)
        local gc = c._gc(e)
        assert(type(gc) == 'userdata')
        local r = c._rmessage_new(e, 'types.Scalars', scalars)
        local kept = c._rmessage_new(e, 'types.Scalars', scalars)
        local p = c._pattern_new(e, 'types.Scalars', 'i32 %d')
        c._add_rmessage(gc, r)
        c._add_pattern(gc, p)
        local w = c._wmessage_new(e, 'types.Inner')
        getmetatable(gc).__gc(gc)
        assert(not pcall(c._rmessage_integer, r, 'i32') and not pcall(c._pattern_pack, p, 'i', 0, 1))
        local ok, message = pcall(c._env_type, e, 'types.Scalars')
        assert(not ok and message:find('the environment has been deleted'), message)
        -- what was not handed over still works: the types live as long as a message needs them
        assert(c._rmessage_integer(kept, 'i32') == -123456)
        c._wmessage_integer(w, 'id', 4)
        assert(c._wmessage_buffer_string(w) == '\8\4')
        getmetatable(gc).__gc(gc)
        assert(not pcall(getmetatable(gc).__gc, {}), 'only a gc object')
        -- the same through the collector
        local e2 = c._env_new()
        local gc2 = c._gc(e2)
        local r2 = c._rmessage_new(e2, 'google.protobuf.FileDescriptorSet', '')
        c._add_rmessage(gc2, r2)
        gc2 = nil
        collectgarbage()
        assert(not pcall(c._rmessage_size, r2, 'file') and not pcall(c._last_error, e2))
    )lua");
}

} // namespace
