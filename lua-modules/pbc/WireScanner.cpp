#include "WireScanner.h"

namespace pbc {

using google::protobuf::FieldDescriptor;

namespace {
constexpr int maxGroupDepth = 64;
}

bool readVarint(WireCursor& in, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && in.at < in.end; shift += 7) {
        const unsigned char byte = *in.at++;
        value |= uint64_t(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return true;
    }
    return false; // ran out of data, or more than ten bytes
}

bool readElement(WireCursor& in, int wireType, WireValue& value) {
    value.bits = 0;
    value.bytes = {};
    switch (wireType) {
    case wireVarint:
        return readVarint(in, value.bits);
    case wireFixed64:
    case wireFixed32: {
        const size_t size = wireType == wireFixed64 ? 8 : 4;
        if (size_t(in.end - in.at) < size) return false;
        for (size_t i = 0; i < size; ++i) value.bits |= uint64_t(in.at[i]) << (8 * i);
        in.at += size;
        return true;
    }
    case wireBytes: {
        uint64_t length;
        if (!readVarint(in, length) || length > uint64_t(in.end - in.at)) return false;
        value.bytes = std::string_view(reinterpret_cast<const char*>(in.at), size_t(length));
        in.at += length;
        return true;
    }
    default:
        return false;
    }
}

bool skipValue(WireCursor& in, int wireType, uint32_t number, int depth) {
    if (wireType != wireStartGroup) {
        WireValue ignored;
        return readElement(in, wireType, ignored);
    }
    if (depth >= maxGroupDepth) return false;
    while (in.at < in.end) {
        uint64_t tag;
        if (!readVarint(in, tag) || tag > UINT32_MAX || (tag >> 3) == 0) return false;
        const int innerType = int(tag & 7);
        if (innerType == wireEndGroup) return uint32_t(tag >> 3) == number;
        if (!skipValue(in, innerType, uint32_t(tag >> 3), depth + 1)) return false;
    }
    return false;
}

int elementWireType(const FieldDescriptor* field) {
    switch (field->type()) {
    case FieldDescriptor::TYPE_FIXED64:
    case FieldDescriptor::TYPE_SFIXED64:
    case FieldDescriptor::TYPE_DOUBLE:
        return wireFixed64;
    case FieldDescriptor::TYPE_FIXED32:
    case FieldDescriptor::TYPE_SFIXED32:
    case FieldDescriptor::TYPE_FLOAT:
        return wireFixed32;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES:
    case FieldDescriptor::TYPE_MESSAGE:
        return wireBytes;
    case FieldDescriptor::TYPE_GROUP:
        return wireStartGroup;
    default:
        return wireVarint;
    }
}

} // namespace pbc
