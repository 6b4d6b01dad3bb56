#include "LuaHandles.h"

namespace pbc::lua {

Environment& live(EnvHandle* handle) {
    if (!handle->env) fail("the environment has been deleted");
    return *handle->env;
}

const google::protobuf::Message& live(ReaderHandle* handle) {
    if (!handle->message) fail("the message has been deleted");
    return *handle->message;
}

google::protobuf::Message& live(WriterHandle* handle) {
    if (!handle->message) fail("the message has been deleted");
    return *handle->message;
}

const Pattern& live(PatternHandle* handle) {
    if (!handle->pattern) fail("the pattern has been deleted");
    return *handle->pattern;
}

std::string_view stringArgument(lua_State* L, int index) {
    size_t length;
    const char* text = luaL_checklstring(L, index, &length);
    return {text, length};
}

} // namespace pbc::lua
