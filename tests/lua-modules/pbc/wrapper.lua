-- A small protocol-buffer wrapper over "protobuf.c", written for the tests along the outline of the
-- wrapper that game scripts carry: register, encode by walking the table with pairs, decode with lazy
-- sub-messages and per-type default metatables, pack/unpack through patterns, check, enum_id.
local c = require "protobuf.c"

local M = {}
local env = c._env_new()
local gc = c._gc(env)
M.env, M.gc = env, gc

function M.register(bytes) c._env_register(env, bytes) end
function M.lasterror() return c._last_error(env) end
function M.check(typename, field)
    if field == nil then return c._env_type(env, typename) end
    return c._env_type(env, typename, field) ~= 0
end
function M.enum_id(enum_type, name) return c._env_enum_id(env, enum_type, name) end

-- Field types by message type and field name: code and, for enums and messages, the type name.
local types = setmetatable({}, {__mode = "k"})
local function fieldType(typename, field)
    local fields = types[typename]
    if not fields then
        fields = {}
        types[typename] = fields
    end
    local t = fields[field]
    if not t then
        local code, subtype = c._env_type(env, typename, field)
        t = {code = code, subtype = subtype}
        fields[field] = t
    end
    return t.code, t.subtype
end

-- encode ------------------------------------------------------------------------------------------
local encodeMessage
local writers = {
    [1] = c._wmessage_integer,
    [2] = c._wmessage_real,
    [3] = function(w, k, v) c._wmessage_integer(w, k, v and 1 or 0) end,
    [4] = c._wmessage_string,
    [5] = c._wmessage_string,
    [6] = function(w, k, v, subtype) encodeMessage(c._wmessage_message(w, k), subtype, v) end,
    [7] = c._wmessage_int64,
    [8] = c._wmessage_int32,
    [9] = c._wmessage_string,
    [10] = c._wmessage_int52,
    [11] = c._wmessage_uint52,
}

encodeMessage = function(w, typename, tbl)
    for k, v in pairs(tbl) do
        local code, subtype = fieldType(typename, k)
        if code == 0 then error(k, 0) end
        if code >= 128 then
            local write = writers[code - 128]
            for _, e in ipairs(v) do write(w, k, e, subtype) end
        else
            writers[code](w, k, v, subtype)
        end
    end
end

function M.encode(typename, tbl, func, ...)
    local w = c._wmessage_new(env, typename)
    encodeMessage(w, typename, tbl)
    if func then
        local ptr, len = c._wmessage_buffer(w)
        local ret = func(ptr, len, ...)
        c._wmessage_delete(w)
        return ret
    end
    local s = c._wmessage_buffer_string(w)
    c._wmessage_delete(w)
    return s
end

-- decode ------------------------------------------------------------------------------------------
local defaultMeta -- typename -> metatable giving absent fields their defaults
local lazyMeta = {}

local function lazy(typename, bytes) return setmetatable({typename, bytes}, lazyMeta) end

local function expand(t)
    local typename, bytes = t[1], t[2]
    setmetatable(t, nil)
    t[1], t[2] = nil, nil
    assert(c._decode(env, lazy, t, typename, bytes), typename)
    return setmetatable(t, defaultMeta(typename))
end

lazyMeta.__index = function(t, k) return expand(t)[k] end
lazyMeta.__pairs = function(t) return pairs(expand(t)) end

local defaultReaders = {}
local function defaultReader(typename)
    local r = defaultReaders[typename]
    if not r then
        r = c._rmessage_new(env, typename, "")
        c._add_rmessage(gc, r)
        defaultReaders[typename] = r
    end
    return r
end

local function defaultTable(typename) return setmetatable({}, defaultMeta(typename)) end

local readers = {
    [1] = function(r, k) return c._rmessage_integer(r, k, 0) end,
    [2] = function(r, k) return c._rmessage_real(r, k, 0) end,
    [3] = function(r, k) return c._rmessage_integer(r, k, 0) ~= 0 end,
    [4] = function(r, k) return c._rmessage_string(r, k, 0) end,
    [5] = function(r, k) return c._rmessage_string(r, k, 0) end,
    [6] = function(r, k, subtype) return defaultTable(subtype) end,
    [7] = function(r, k) return c._rmessage_int64(r, k, 0) end,
    [8] = function(r, k) return c._rmessage_int32(r, k, 0) end,
    [9] = function(r, k) return c._rmessage_string(r, k, 0) end,
    [10] = function(r, k) return c._rmessage_int52(r, k, 0) end,
    [11] = function(r, k) return c._rmessage_uint52(r, k, 0) end,
}

local metas = {}
defaultMeta = function(typename)
    local meta = metas[typename]
    if meta then return meta end
    meta = {__index = function(t, k)
        local code, subtype = fieldType(typename, k)
        if code == 0 then error(k, 2) end
        if code >= 128 then return {} end
        return readers[code](defaultReader(typename), k, subtype)
    end}
    metas[typename] = meta
    return meta
end

function M.decode(typename, data, len)
    local t = {}
    if not c._decode(env, lazy, t, typename, data, len) then return false, c._last_error(env) end
    return setmetatable(t, defaultMeta(typename))
end

-- Forces every lazy sub-message, so that pairs sees all fields (Lua 5.1 ignores __pairs).
function M.extract(t)
    if getmetatable(t) == lazyMeta then expand(t) end
    for _, v in pairs(t) do
        if type(v) == "table" then M.extract(v) end
    end
    return t
end

-- pack / unpack -------------------------------------------------------------------------------------
local letters = {[1] = "i", [2] = "r", [3] = "b", [4] = "i", [5] = "s", [6] = "m", [7] = "x", [8] = "p",
                 [9] = "s", [10] = "d", [11] = "u"}
local conversions = {[1] = "%d", [2] = "%F", [3] = "%d", [4] = "%d", [5] = "%s", [6] = "%s", [7] = "%D",
                     [8] = "%d", [9] = "%s", [10] = "%D", [11] = "%D"}
local patterns = {}

local function pattern(fields)
    local p = patterns[fields]
    if p then return p end
    local typename, rest = fields:match("^(%S+)%s*(.*)$")
    local format, keys = {}, {}
    for name in rest:gmatch("%S+") do
        local code = fieldType(typename, name)
        if code == 0 then error(name, 3) end
        local repeated = code >= 128
        local base = repeated and code - 128 or code
        format[#format + 1] = (#format == 0 and "@" or "") .. name .. " " .. (repeated and "%a" or conversions[base])
        keys[#keys + 1] = repeated and letters[base]:upper() or letters[base]
    end
    local handle = c._pattern_new(env, typename, table.concat(format, " "))
    c._add_pattern(gc, handle)
    local key = table.concat(keys)
    p = {handle, key, c._pattern_size(key)}
    patterns[fields] = p
    return p
end

function M.pack(fields, ...)
    local p = pattern(fields)
    return c._pattern_pack(p[1], p[2], p[3], ...)
end

function M.unpack(fields, data, len)
    local p = pattern(fields)
    return c._pattern_unpack(p[1], p[2], p[3], data, len)
end

return M
