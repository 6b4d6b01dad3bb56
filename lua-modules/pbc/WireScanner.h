// Reading protobuf wire data against a message type, with pbc's rules: every occurrence of a known
// field is reported in wire order (a packed array once per element); unknown fields are skipped; a known
// field whose wire type is not the one its declaration gives (packed exactly when declared
// [packed=true]) makes the whole message invalid. Sub-messages are reported as their bytes, not entered.
//
// The scanner keeps only plain values in its frames, so a visitor may leave it by a Lua error.
#pragma once

#include <google/protobuf/descriptor.h>

#include <cstdint>
#include <string_view>

namespace pbc {

enum WireType : int {
    wireVarint = 0,
    wireFixed64 = 1,
    wireBytes = 2,
    wireStartGroup = 3,
    wireEndGroup = 4,
    wireFixed32 = 5
};

// One value as it is on the wire: the varint or fixed bits, or the bytes of a length-delimited value.
struct WireValue {
    uint64_t bits;
    std::string_view bytes;
};

struct WireCursor {
    const unsigned char* at;
    const unsigned char* end;
};

bool readVarint(WireCursor& in, uint64_t& value);
// Skips the value of an unknown field (groups included, to a bounded depth).
bool skipValue(WireCursor& in, int wireType, uint32_t number, int depth);
// The wire type one element of a field has (for a packed field, that of its elements).
int elementWireType(const google::protobuf::FieldDescriptor* field);
// Reads one element of that wire type; false when the data ends first.
bool readElement(WireCursor& in, int wireType, WireValue& value);

// Calls visit(field, value) for each field occurrence, in wire order; visit returns false to stop with
// failure. Returns whether the whole message was read.
template <class Visit>
bool scanMessage(const google::protobuf::Descriptor* type, std::string_view data, Visit&& visit) {
    WireCursor in{reinterpret_cast<const unsigned char*>(data.data()),
                  reinterpret_cast<const unsigned char*>(data.data()) + data.size()};
    while (in.at < in.end) {
        uint64_t tag;
        if (!readVarint(in, tag) || tag > UINT32_MAX) return false;
        const uint32_t number = uint32_t(tag >> 3);
        const int wireType = int(tag & 7);
        if (number == 0) return false;
        const google::protobuf::FieldDescriptor* field = type->FindFieldByNumber(int(number));
        if (!field || field->type() == google::protobuf::FieldDescriptor::TYPE_GROUP) {
            if (!skipValue(in, wireType, number, 0)) return false;
            continue;
        }
        const int elementType = elementWireType(field);
        if (field->is_packed()) {
            WireValue packed;
            if (wireType != wireBytes || !readElement(in, wireBytes, packed)) return false;
            WireCursor elements{reinterpret_cast<const unsigned char*>(packed.bytes.data()),
                                reinterpret_cast<const unsigned char*>(packed.bytes.data()) +
                                    packed.bytes.size()};
            while (elements.at < elements.end) {
                WireValue value;
                if (!readElement(elements, elementType, value) || !visit(field, value)) return false;
            }
            continue;
        }
        WireValue value;
        if (wireType != elementType || !readElement(in, elementType, value) || !visit(field, value))
            return false;
    }
    return true;
}

} // namespace pbc
