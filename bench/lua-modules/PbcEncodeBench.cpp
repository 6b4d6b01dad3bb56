// Writing and reading one message with "protobuf.c", as a game does for each packet it sends or gets:
// `_wmessage_new`, an int32, a 1 KB string and two short strings, `_wmessage_buffer_string`; then
// `_rmessage_new` of those bytes and `_rmessage_string` of the payload. The payload is UTF-8 text or
// binary (a compressed or encrypted body in a string field).
#include <benchmark/benchmark.h>

#include "DescribeField.h"
#include "LuaModules.h"

#include <google/protobuf/descriptor.pb.h>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

// bench.Packet { optional int32 id = 1; optional string payload = 2; repeated string names = 3; }
std::string packetSet() {
    using google::protobuf::FieldDescriptorProto;
    google::protobuf::FileDescriptorSet set;
    google::protobuf::FileDescriptorProto* file = set.add_file();
    file->set_name("bench.proto");
    file->set_package("bench");
    google::protobuf::DescriptorProto* packet = file->add_message_type();
    packet->set_name("Packet");
    describeField(packet->add_field(), "id", 1, FieldDescriptorProto::TYPE_INT32);
    describeField(packet->add_field(), "payload", 2, FieldDescriptorProto::TYPE_STRING);
    describeField(packet->add_field(), "names", 3, FieldDescriptorProto::TYPE_STRING, "",
                  FieldDescriptorProto::LABEL_REPEATED);
    return set.SerializeAsString();
}

constexpr const char* roundTrip = R"lua(
    local c, env, payload = ...
    return function()
        local w = c._wmessage_new(env, 'bench.Packet')
        c._wmessage_integer(w, 'id', 7)
        c._wmessage_string(w, 'payload', payload)
        c._wmessage_string(w, 'names', 'alice')
        c._wmessage_string(w, 'names', 'bob')
        local bytes = c._wmessage_buffer_string(w)
        c._wmessage_delete(w)
        local r = c._rmessage_new(env, 'bench.Packet', bytes)
        local read = c._rmessage_string(r, 'payload')
        c._rmessage_delete(r)
        return read
    end
)lua";

void packetRoundTrip(benchmark::State& state, bool binary) {
    std::string payload(1024, 'a');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = binary ? char(i * 37 + 128) : char('a' + i % 26);
    const std::string set = packetSet();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_loadstring(L, roundTrip);
    lua_pushcfunction(L, luaopen_protobuf_c);
    lua_call(L, 0, 1);
    lua_getfield(L, -1, "_env_new");
    lua_call(L, 0, 1);
    lua_getfield(L, -2, "_env_register");
    lua_pushvalue(L, -2);
    lua_pushlstring(L, set.data(), set.size());
    lua_call(L, 2, 0);
    lua_pushlstring(L, payload.data(), payload.size());
    lua_call(L, 3, 1); // the round trip as a function
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        size_t length = 0;
        lua_tolstring(L, -1, &length);
        if (length != payload.size()) {
            state.SkipWithError("the payload did not read back");
            break;
        }
        lua_pop(L, 1);
    }
    lua_close(L);
}

void textPayload(benchmark::State& state) {
    packetRoundTrip(state, false);
}

void binaryPayload(benchmark::State& state) {
    packetRoundTrip(state, true);
}

} // namespace

BENCHMARK(textPayload)->Unit(benchmark::kMicrosecond);
BENCHMARK(binaryPayload)->Unit(benchmark::kMicrosecond);
