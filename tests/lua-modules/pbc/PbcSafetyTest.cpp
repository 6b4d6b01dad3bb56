// "protobuf.c" under misuse: a finalizer that deletes the handle a call is using, run at every
// allocation point of the call; and a long randomized run of wrong-typed, truncated and reused-handle
// calls. Each call must end normally or in a Lua error; the sanitizers watch memory and leaks.
#include "ChainedFileSet.h"
#include "PbcTestState.h"

namespace {

// Fresh handles for one call, and how each kind is deleted (an environment through its gc object's
// __gc, called directly as a script can). For an environment nothing else is made, so that deleting its
// handle frees it.
constexpr const char* handlesLua = R"lua(
    function newHandles(kind)
        local s = {}
        s.env = c._env_new()
        c._env_register(s.env, types)
        s.gc = c._gc(s.env)
        if kind == 'env' then return s end
        s.r = c._rmessage_new(s.env, 'types.Scalars', scalars)
        s.w = c._wmessage_new(s.env, 'types.Scalars')
        c._wmessage_integer(s.w, 'i32', 5)
        s.p = c._pattern_new(s.env, 'types.Scalars', 'i32 %d str %s inner %s ints %a names %a')
        s.ptr, s.len = c._wmessage_buffer(s.w)
        return s
    end
    deleters = {
        env = function(s) getmetatable(s.gc).__gc(s.gc) end,
        r = function(s) c._rmessage_delete(s.r) end,
        w = function(s) c._wmessage_delete(s.w) end,
        p = function(s) c._pattern_delete(s.p) end,
    }
)lua";

class PbcSafety : public PbcTest {
  protected:
    void SetUp() override {
        PbcTest::SetUp();
        ASSERT_EQ(lua.run(handlesLua), "");
    }
};

// For every function that takes a handle: the call under test, the handle a finalizer deletes, and
// whether the call succeeds when nothing interferes.
TEST_F(PbcSafety, AFinalizerDeletingTheHandleAtAnyAllocationPoint) {
    EXPECT_LUA_OK(lua, R"lua(
        local cases = {
            {'env', true, function(s) c._env_register(s.env, types) end},
            {'env', false, function(s) c._env_register(s.env, 12345) end},
            {'env', true, function(s) return c._env_type(s.env, 'types.Scalars', 'color') end},
            {'env', true, function(s) return c._env_type(s.env, 'types.Scalars', 16) end},
            {'env', true, function(s) return c._env_enum_id(s.env, 'types.Color', 'BLUE') end},
            {'env', true, function(s) return c._last_error(s.env) end},
            {'env', true, function(s) return c._gc(s.env) end},
            {'p', true, function(s) c._add_pattern(s.gc, s.p) end},
            {'r', true, function(s) c._add_rmessage(s.gc, s.r) end},
            {'env', true, function(s) return c._rmessage_new(s.env, 'types.Scalars', scalars) end},
            {'w', true, function(s) return c._rmessage_new(s.env, 'types.Scalars', s.ptr, s.len) end},
            {'r', true, function(s) c._rmessage_delete(s.r) end},
            {'r', true, function(s) return c._rmessage_integer(s.r, 'i32', 0) end},
            {'r', true, function(s) return c._rmessage_int32(s.r, 'f32', 0) end},
            {'r', true, function(s) return c._rmessage_int64(s.r, 'f64', 0) end},
            {'r', true, function(s) return c._rmessage_int52(s.r, 'i64', 0) end},
            {'r', true, function(s) return c._rmessage_uint52(s.r, 'u64', 0) end},
            {'r', true, function(s) return c._rmessage_real(s.r, 'db', 0) end},
            {'r', true, function(s) return c._rmessage_string(s.r, 'str', 0) end},
            {'r', true, function(s) return c._rmessage_string(s.r, 'colors', 1) end},
            {'r', true, function(s) return c._rmessage_message(s.r, 'items', 1) end},
            {'r', true, function(s) return c._rmessage_size(s.r, 'items') end},
            {'env', true, function(s) return c._wmessage_new(s.env, 'types.Scalars') end},
            {'w', true, function(s) c._wmessage_delete(s.w) end},
            {'w', true, function(s) c._wmessage_integer(s.w, 'i32', 7) end},
            {'w', true, function(s) c._wmessage_real(s.w, 'db', 7) end},
            {'w', true, function(s) c._wmessage_string(s.w, 'str', 7) end},
            {'w', true, function(s) c._wmessage_string(s.w, 'color', 'GREEN') end},
            {'w', true, function(s)
                local sub = c._wmessage_message(s.w, 'inner')
                c._wmessage_integer(sub, 'id', 7)
                return c._wmessage_buffer_string(sub)
            end},
            {'w', true, function(s) return c._wmessage_message(s.w, 'items') end},
            {'w', true, function(s) c._wmessage_int32(s.w, 'f32', lightuserdata(7)) end},
            {'w', true, function(s) c._wmessage_int64(s.w, 'f64', ('\7'):rep(8)) end},
            {'w', true, function(s) c._wmessage_int52(s.w, 'i64', 7) end},
            {'w', true, function(s) c._wmessage_uint52(s.w, 'u64', 7) end},
            {'w', true, function(s) return c._wmessage_buffer(s.w) end},
            {'w', true, function(s) return c._wmessage_buffer_string(s.w) end},
            {'env', true, function(s)
                return c._decode(s.env, function(t, b) return {t, b} end, {}, 'types.Scalars', scalars)
            end},
            {'w', true, function(s) return c._decode(s.env, print, {}, 'types.Scalars', s.ptr, s.len) end},
            {'env', true, function(s) return c._pattern_new(s.env, 'types.Scalars', 'i32 %d') end},
            {'p', true, function(s) c._pattern_delete(s.p) end},
            {'p', true, function(s) return c._pattern_pack(s.p, 'ismIS', 0, 1, 22, {s.ptr, s.len}, {1, 2}, {3, 'x'}) end},
            {'p', true, function(s) return c._pattern_unpack(s.p, 'ismIS', 0, scalars) end},
            {'w', true, function(s) return c._pattern_unpack(s.p, 'ismIS', 0, s.ptr, s.len) end},
        }
        totalFired = 0
        for n, case in ipairs(cases) do
            local kind, succeeds, call = case[1], case[2], case[3]
            local finished = false
            for skip = 0, 300 do
                local s = newHandles(kind)
                armFinalizer(function() deleters[kind](s) end, skip)
                collectgarbage('restart')
                local ok, message = pcall(call, s)
                local fired = disarmFinalizer()
                assert(ok or type(message) == 'string', 'case ' .. n .. ': not a Lua error')
                if not fired then
                    assert(ok == succeeds, 'case ' .. n .. ': ' .. tostring(message))
                    finished = true
                    break
                end
                totalFired = totalFired + 1
            end
            assert(finished, 'case ' .. n .. ' kept allocating')
        end
    )lua");
    lua_getglobal(lua.get(), "totalFired");
    EXPECT_GT(lua_tonumber(lua.get(), -1), 100) << "the trap reached too few allocation points";
    lua_pop(lua.get(), 1);
}

// Callbacks and finalizers that delete everything in reach while a call runs.
TEST_F(PbcSafety, CallbacksThatDeleteWhatTheCallUses) {
    EXPECT_LUA_OK(lua, R"lua(
        local s = newHandles()
        c._wmessage_message(s.w, 'inner')
        for i = 1, 3 do c._wmessage_integer(s.w, 'ints', i) end -- read after the callback
        local ptr, len = c._wmessage_buffer(s.w)
        local t = {}
        assert(c._decode(s.env, function(name, bytes)
            for _, delete in pairs(deleters) do delete(s) end
            collectgarbage()
            return #bytes
        end, t, 'types.Scalars', ptr, len))
        assert(t.i32 == 5 and t.inner == 0 and #t.ints == 3)
        assert(not pcall(c._env_type, s.env, 'types.Scalars'))
    )lua");
}

// libprotobuf recurses through a message to size, write and destroy it, so writers nest at most 100 deep,
// as readers do: a chain of sub-message writers one deeper is a Lua error, also when a script goes on to
// 20,000. types.Inner is its own field `child`; protoc reads the deepest message the writers make.
TEST_F(PbcSafety, WritersNestAtMostAHundredDeep) {
    EXPECT_LUA_OK(lua, R"lua(
        local root = c._wmessage_new(env, 'types.Inner')
        local last = root
        for _ = 1, 100 do last = c._wmessage_message(last, 'child') end
        c._wmessage_integer(last, 'id', 7)
        deepest = c._wmessage_buffer_string(root)
        local ok, message = pcall(c._wmessage_message, last, 'child')
        assert(not ok and message == "field 'child': sub-messages nest at most 100 deep", message)
        assert(c._wmessage_buffer_string(root) == deepest, 'the refused call added nothing')
        local r = assert(c._rmessage_new(env, 'types.Inner', deepest))
        for _ = 1, 100 do r = c._rmessage_message(r, 'child') end
        assert(c._rmessage_integer(r, 'id') == 7)

        -- an element of a repeated field counts the same: Scalars.items is one deep
        local s = c._wmessage_new(env, 'types.Scalars')
        local w = c._wmessage_message(s, 'items')
        for _ = 2, 100 do w = c._wmessage_message(w, 'child') end
        assert(not pcall(c._wmessage_message, w, 'items') and not pcall(c._wmessage_message, w, 'child'))
        assert(c._rmessage_new(env, 'types.Scalars', c._wmessage_buffer_string(s)))

        -- a script that goes on to 20,000 ends in the error; what it built encodes and reads
        root = c._wmessage_new(env, 'types.Inner')
        w = root
        ok, message = pcall(function() for _ = 1, 20000 do w = c._wmessage_message(w, 'child') end end)
        assert(not ok and message:find("field 'child': sub-messages nest at most 100 deep", 1, true), message)
        assert(c._rmessage_new(env, 'types.Inner', c._wmessage_buffer_string(root)))
        root, w = nil, nil
        collectgarbage()
    )lua");
    std::string expected;
    for (int depth = 0; depth < 100; ++depth) expected += std::string(2 * depth, ' ') + "child {\n";
    expected += std::string(200, ' ') + "id: 7\n";
    for (int depth = 100; depth-- > 0;) expected += std::string(2 * depth, ' ') + "}\n";
    EXPECT_EQ(protocDecode("types.Inner", global("deepest")), expected);
}

// One file, ring.proto, of `types` message types ring.R<i> { optional int32 value = 1; optional R<i+1>
// next = 2; }, the last holding R0 when `closed` (a cycle) and nothing else otherwise (a chain), and
// ring.Root { repeated R0 items = 1; }.
std::string ringSet(int types, bool closed) {
    using google::protobuf::FieldDescriptorProto;
    google::protobuf::FileDescriptorSet set;
    google::protobuf::FileDescriptorProto* file = set.add_file();
    file->set_name("ring.proto");
    file->set_package("ring");
    for (int i = 0; i < types; ++i) {
        google::protobuf::DescriptorProto* message = file->add_message_type();
        message->set_name(numberedName("R", i, ""));
        describeField(message->add_field(), "value", 1, FieldDescriptorProto::TYPE_INT32);
        if (i + 1 < types || closed)
            describeField(message->add_field(), "next", 2, FieldDescriptorProto::TYPE_MESSAGE,
                          numberedName(".ring.R", (i + 1) % types, ""));
    }
    google::protobuf::DescriptorProto* root = file->add_message_type();
    root->set_name("Root");
    describeField(root->add_field(), "items", 1, FieldDescriptorProto::TYPE_MESSAGE, ".ring.R0",
                  FieldDescriptorProto::LABEL_REPEATED);
    return set.SerializeAsString();
}

// libprotobuf builds the prototypes a new message needs recursively, once per type: 20,000 types each
// holding the next overflowed the stack at the first message of the chain's head. Now any chain works,
// also reached through a repeated field, and so does a cycle of up to 1,000 types; a longer cycle
// cannot be built without that recursion, so its messages are refused: the writer raises, the reader
// answers nothing ("Proto not found").
TEST_F(PbcSafety, LongChainsOfTypesWorkAndLongCyclesAreRefused) {
    const struct {
        int types;
        bool closed;
        bool works;
    } cases[] = {{20000, false, true}, {1000, true, true}, {1001, true, false}, {20000, true, false}};
    for (const auto& k : cases) {
        lua.setString("ring", ringSet(k.types, k.closed));
        const std::string use = R"lua(
            local e = c._env_new()
            c._env_register(e, ring)
            local root = c._wmessage_new(e, 'ring.Root')
            local w = c._wmessage_message(root, 'items')
            for i = 1, 3 do
                c._wmessage_integer(w, 'value', i)
                w = c._wmessage_message(w, 'next')
            end
            local bytes = c._wmessage_buffer_string(root)
            assert(hex(bytes) == '0a0c080112080802120408031200', hex(bytes))
            local r = assert(c._rmessage_new(e, 'ring.R0', bytes:sub(3)))
            assert(c._rmessage_integer(c._rmessage_message(c._rmessage_message(r, 'next'), 'next'), 'value') == 3)
            assert(c._rmessage_new(e, 'ring.Root', bytes))
        )lua";
        const std::string refused = R"lua(
            local e = c._env_new()
            c._env_register(e, ring)
            assert(c._env_type(e, 'ring.Root') and select(2, c._env_type(e, 'ring.R0', 'next')) == 'ring.R1')
            for _, name in ipairs({'ring.Root', 'ring.R0', 'ring.R500'}) do
                local ok, message = pcall(c._wmessage_new, e, name)
                assert(not ok and message:find("message type '" .. name .. "' holds more than 1000 types that hold one another in a cycle", 1, true), message)
                local n, err = select('#', c._rmessage_new(e, name, '')), c._last_error(e)
                assert(n == 0 and err == 'Proto not found', n .. ' ' .. err)
            end
            local t = {}
            assert(c._decode(e, print, t, 'ring.R0', '\8\7') and t.value == 7, 'the decoder needs no prototype')
            local p = c._pattern_new(e, 'ring.R0', 'value %d')
            assert(c._pattern_unpack(p, 'i', 0, '\8\7') == 7 and c._pattern_pack(p, 'i', 0, 7) == '\8\7')
        )lua";
        EXPECT_LUA_OK(lua, k.works ? use : refused) << k.types << (k.closed ? " in a cycle" : " in a chain");
    }
}

TEST_F(PbcSafety, RandomMisuseEndsInLuaErrorsOrAnswers) {
    EXPECT_LUA_OK(lua, R"lua(
        math.randomseed(20240509)
        local names = {}
        for name, f in pairs(c) do names[#names + 1] = name end
        table.sort(names)
        local s = newHandles()
        local sub = c._rmessage_message(s.r, 'inner')
        local deleted = newHandles()
        for _, delete in pairs(deleters) do delete(deleted) end
        local function mutate(data)
            local out = data:sub(1, math.random(0, #data))
            for _ = 1, math.random(0, 3) do
                if #out > 0 then
                    local i = math.random(#out)
                    out = out:sub(1, i - 1) .. string.char(math.random(0, 255)) .. out:sub(i + 1)
                end
            end
            return out
        end
        local values = {
            function() return nil end, function() return true end, function() return 0 end,
            function() return -1 end, function() return 2^53 end, function() return 0 / 0 end,
            function() return 1e300 end, function() return -2^31 end, function() return '' end,
            function() return 'i32' end, function() return 'str' end, function() return 'color' end,
            function() return 'inner' end, function() return 'items' end, function() return 'ints' end,
            function() return 'BLUE' end, function() return 'types.Scalars' end, function() return 'types.Inner' end,
            function() return 'i32 %d ints %a' end, function() return 'iI' end, function() return 'ismIS' end,
            function() return scalars end, function() return mutate(scalars) end, function() return types end,
            function() return mutate(types) end, function() return {} end, function() return {s.ptr, s.len} end,
            function() return {1, 'x', {}} end, function() return type end, function() return lightuserdata(0) end,
            function() return lightuserdata(4096) end, function() return s.ptr end, function() return s.len end,
            function() return s.env end, function() return s.r end, function() return s.w end,
            function() return s.p end, function() return s.gc end, function() return sub end,
            function() return deleted.env end, function() return deleted.r end, function() return deleted.w end,
            function() return deleted.p end, function() return newproxy() end,
            function() return function(...) return ... end end,
            function() return function() for _, d in pairs(deleters) do d(s) end end end,
        }
        local calls, errors = 0, 0
        for round = 1, 20000 do
            local args, n = {}, math.random(0, 6)
            for i = 1, n do args[i] = values[math.random(#values)]() end
            local ok, message = pcall(c[names[math.random(#names)]], unpack(args, 1, n))
            calls = calls + 1
            if not ok then
                errors = errors + 1
                assert(type(message) == 'string', 'not a Lua error message')
            end
            if round % 500 == 0 then
                for _, delete in pairs(deleters) do delete(s) end
                s = newHandles()
                sub = c._rmessage_message(s.r, 'inner')
                collectgarbage()
            end
        end
        assert(errors > 1000 and errors < calls, errors)
    )lua");
}

} // namespace
