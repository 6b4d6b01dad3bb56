// Raw pointers that "protobuf.c" hands to Lua: a writer's encoded bytes (_wmessage_buffer) and the
// sub-messages of an unpacked pattern, both as a light userdata and a length. Scripts hand them back
// for decoding. Each points at the start of a region, a userdata holding a copy of the bytes, and only
// a registered region is read: an unknown pointer, a length past the region's end or a region whose
// owner is gone is a Lua error, never a read of memory the module does not own.
//
// A writer's regions stay registered until the writer is deleted or collected; an unpacked
// sub-message's region lives as long as the {pointer, length} table that carries it.
#pragma once

#include <lua.hpp>

#include <string_view>

namespace pbc::lua {

// Creates the registry tables the regions live in, when the module first opens in a Lua state.
void openBuffers(lua_State* L);

// Copies bytes into a new registered region and pushes it; returns the pointer to hand out.
void* pushRegion(lua_State* L, std::string_view bytes);

// A data argument: a string, or a pointer from this module with its length at index + 1. Pushes the
// region of a pointer, which keeps the bytes alive for the call. A zero length reads nothing, whatever
// the pointer.
std::string_view dataArgument(lua_State* L, int index);
// The bytes behind a pointer and a length (see dataArgument); pushes the region.
std::string_view regionBytes(lua_State* L, const void* pointer, double length);

// Ties the region at the top of the stack to the writer at `writer`, and unregisters a writer's
// regions when it is deleted.
void keepWithWriter(lua_State* L, int writer);
void forgetWriterRegions(lua_State* L, int writer);

// Pushes {pointer, length} for bytes copied into a new region that lives as long as the table.
void pushSlice(lua_State* L, std::string_view bytes);

} // namespace pbc::lua
