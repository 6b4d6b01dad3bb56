// Options given as uninterpreted options (the form a .proto parser leaves them in) are not read: not the
// aggregate values that libprotobuf would parse recursively, nor weak, map_entry or packed.
#include "DescribeField.h"
#include "PbcTestState.h"

#include <google/protobuf/descriptor.pb.h>

namespace {

using google::protobuf::DescriptorProto;
using google::protobuf::FieldDescriptorProto;
using google::protobuf::FileDescriptorProto;

// Gives `options` the option (deep.<name>) with an aggregate value nested as deep as `aggregate` is.
template <class Options>
void deepOption(Options* options, const std::string& name, const std::string& aggregate) {
    google::protobuf::UninterpretedOption* option = options->add_uninterpreted_option();
    google::protobuf::UninterpretedOption::NamePart* part = option->add_name();
    part->set_name_part("deep." + name);
    part->set_is_extension(true);
    option->set_aggregate_value(aggregate);
}

// A set with one file, deep.proto, that declares message Opt { optional Opt sub = 1; } and an extension
// of type Opt on each of the nine options messages, and gives every kind of declaration that has options
// its option as "sub { sub { ... } }", `depth` deep.
std::string deepOptionSet(int depth) {
    std::string aggregate;
    aggregate.reserve(size_t(depth) * 8);
    for (int i = 0; i < depth; ++i) aggregate += "sub { ";
    for (int i = 0; i < depth; ++i) aggregate += "} ";

    google::protobuf::FileDescriptorSet set;
    FileDescriptorProto* file = set.add_file();
    file->set_name("deep.proto");
    file->set_package("deep");
    file->add_dependency("google/protobuf/descriptor.proto");
    DescriptorProto* opt = file->add_message_type();
    opt->set_name("Opt");
    describeField(opt->add_field(), "sub", 1, FieldDescriptorProto::TYPE_MESSAGE, ".deep.Opt");
    for (const char* options :
         {"File", "Message", "Field", "Enum", "EnumValue", "ExtensionRange", "Oneof", "Service", "Method"}) {
        describeField(file->add_extension(), std::string(options) + "_opt", 50000,
                      FieldDescriptorProto::TYPE_MESSAGE, ".deep.Opt")
            ->set_extendee(".google.protobuf." + std::string(options) + "Options");
    }
    deepOption(file->mutable_options(), "File_opt", aggregate);

    DescriptorProto* holder = file->add_message_type();
    holder->set_name("Holder");
    deepOption(holder->mutable_options(), "Message_opt", aggregate);
    deepOption(
        describeField(holder->add_field(), "id", 1, FieldDescriptorProto::TYPE_INT32)->mutable_options(),
        "Field_opt", aggregate);
    deepOption(holder->add_oneof_decl()->mutable_options(), "Oneof_opt", aggregate);
    holder->mutable_oneof_decl(0)->set_name("choice");
    describeField(holder->add_field(), "a", 2, FieldDescriptorProto::TYPE_INT32)->set_oneof_index(0);
    describeField(holder->add_field(), "b", 3, FieldDescriptorProto::TYPE_STRING)->set_oneof_index(0);
    DescriptorProto::ExtensionRange* range = holder->add_extension_range();
    range->set_start(100);
    range->set_end(200);
    deepOption(range->mutable_options(), "ExtensionRange_opt", aggregate);

    google::protobuf::EnumDescriptorProto* kind = file->add_enum_type();
    kind->set_name("Kind");
    deepOption(kind->mutable_options(), "Enum_opt", aggregate);
    google::protobuf::EnumValueDescriptorProto* value = kind->add_value();
    value->set_name("ZERO");
    value->set_number(0);
    deepOption(value->mutable_options(), "EnumValue_opt", aggregate);

    google::protobuf::ServiceDescriptorProto* service = file->add_service();
    service->set_name("Service");
    deepOption(service->mutable_options(), "Service_opt", aggregate);
    google::protobuf::MethodDescriptorProto* method = service->add_method();
    method->set_name("Call");
    method->set_input_type(".deep.Opt");
    method->set_output_type(".deep.Opt");
    deepOption(method->mutable_options(), "Method_opt", aggregate);
    return set.SerializeAsString();
}

// libprotobuf parses an aggregate option value recursively, once per level and without a limit: a
// 7,000-deep value in a set of 42 KB overflowed the stack. No uninterpreted option reaches it, wherever
// it stands, so these sets register and their types work.
TEST_F(PbcTest, DeepAggregateOptionsAnywhereAreIgnored) {
    for (const int depth : {7000, 100000}) {
        lua.setString("deepSet", deepOptionSet(depth));
        EXPECT_LUA_OK(lua, R"lua(
            local e = c._env_new()
            c._env_register(e, deepSet)
            assert(select(2, c._env_type(e, 'deep.Opt', 'sub')) == 'deep.Opt')
            assert(c._env_type(e, 'deep.Holder', 'a') == 1 and c._env_type(e, 'deep.Holder', 'b') == 5)
            assert(c._env_enum_id(e, 'deep.Kind', 'ZERO') == 0)
            local w = c._wmessage_new(e, 'deep.Holder')
            c._wmessage_integer(w, 'id', 1)
            c._wmessage_integer(w, 'a', 2)
            c._wmessage_string(w, 'b', 'x')
            local bytes = c._wmessage_buffer_string(w)
            assert(hex(bytes) == '080110021a0178', hex(bytes))
            local r = assert(c._rmessage_new(e, 'deep.Holder', bytes))
            assert(c._rmessage_integer(r, 'a') == 2 and c._rmessage_string(r, 'b') == 'x')
            c._env_register(e, deepSet) -- again: the file is known by name
        )lua")
            << depth;
    }
}

// weak, map_entry and packed given as uninterpreted options are not read. The weak field is a plain
// message field (libprotobuf's reflection refuses every use of a type with a weak field); the entry type
// is an ordinary message, its entries all kept in order (a libprotobuf map keeps one entry per key); the
// repeated scalar is not packed.
TEST_F(PbcTest, UninterpretedWeakMapEntryAndPackedAreIgnored) {
    lua.setString("uninterpreted", readPbcFixture("uninterpreted-set.pb"));
    ASSERT_EQ(lua.run("e = c._env_new() c._env_register(e, uninterpreted)"), "");
    EXPECT_LUA_OK(lua, R"lua(
        local code, name = c._env_type(e, 'uninterpreted.Weak', 'weak')
        assert(code == 6 and name == 'uninterpreted.Item')
        local w = c._wmessage_new(e, 'uninterpreted.Weak')
        c._wmessage_integer(w, 'plain', 1)
        assert(c._wmessage_buffer_string(w) == '\8\1', 'only the plain field set')
        c._wmessage_integer(c._wmessage_message(w, 'weak'), 'id', 2)
        local bytes = c._wmessage_buffer_string(w)
        assert(hex(bytes) == '080112020802', hex(bytes))
        local r = assert(c._rmessage_new(e, 'uninterpreted.Weak', bytes))
        assert(c._rmessage_size(r, 'weak') == 1 and c._rmessage_integer(c._rmessage_message(r, 'weak'), 'id') == 2)
        local t = {}
        assert(c._decode(e, print, t, 'uninterpreted.Weak', bytes) and t.plain == 1)
    )lua");
    EXPECT_LUA_OK(lua, R"lua(
        local code, name = c._env_type(e, 'uninterpreted.Map', 'table')
        assert(code == 134 and name == 'uninterpreted.Map.TableEntry')
        local w = c._wmessage_new(e, 'uninterpreted.Map')
        for _, entry in ipairs({{'k', 1}, {'a', 3}, {'k', 2}}) do
            local m = c._wmessage_message(w, 'table')
            c._wmessage_string(m, 'key', entry[1])
            c._wmessage_integer(m, 'value', entry[2])
        end
        local bytes = c._wmessage_buffer_string(w)
        assert(hex(bytes) == '0a050a016b1001' .. '0a050a01611003' .. '0a050a016b1002', hex(bytes))
        local r = assert(c._rmessage_new(e, 'uninterpreted.Map', bytes))
        assert(c._rmessage_size(r, 'table') == 3)
        for i, want in ipairs({{'k', 1}, {'a', 3}, {'k', 2}}) do
            local entry = c._rmessage_message(r, 'table', i - 1)
            assert(c._rmessage_string(entry, 'key') == want[1] and c._rmessage_integer(entry, 'value') == want[2])
        end
        local t = {}
        assert(c._decode(e, function(_, b) return b end, t, 'uninterpreted.Map', bytes))
        assert(#t.table == 3 and t.table[3] == '\10\1k\16\2')
    )lua");
    EXPECT_LUA_OK(lua, R"lua(
        assert(c._env_type(e, 'uninterpreted.Packed', 'values') == 129)
        local w = c._wmessage_new(e, 'uninterpreted.Packed')
        c._wmessage_integer(w, 'values', 1)
        c._wmessage_integer(w, 'values', 2)
        local bytes = c._wmessage_buffer_string(w)
        assert(hex(bytes) == '08010802', hex(bytes))
        local r = assert(c._rmessage_new(e, 'uninterpreted.Packed', bytes))
        assert(c._rmessage_size(r, 'values') == 2 and c._rmessage_integer(r, 'values', 1) == 2)
        -- packed data does not fit a field that is not packed
        assert(select('#', c._rmessage_new(e, 'uninterpreted.Packed', '\10\2\1\2')) == 0)
    )lua");
}

} // namespace
