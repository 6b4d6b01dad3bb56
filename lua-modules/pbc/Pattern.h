// Patterns: a message type with a fixed list of its fields, packed from and unpacked to one value per
// field. The format is pbc's, "name1 %d name2 %s ..." (an '@' before a name is allowed and ignored); the
// conversions are %d (32-bit integer), %D (64-bit integer), %F (real), %s (string, bytes or message as
// bytes) and %a (a repeated field of any kind). Each pack or unpack names the Lua form of every value
// with a letter (see letterFits). No Lua here.
#pragma once

#include "ProtoEnvironment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pbc {

struct Pattern {
    std::shared_ptr<Environment> env; // keeps the types alive
    const google::protobuf::Descriptor* type;
    std::vector<const google::protobuf::FieldDescriptor*> fields;
};

// The fields a format names, in order; false when a name is not a field of the type, a conversion is
// unknown or does not fit its field.
bool parsePatternFormat(const google::protobuf::Descriptor* type, std::string_view format,
                        std::vector<const google::protobuf::FieldDescriptor*>& fields);

// The scratch size pbc gives a letter; any consistent value would do, since it only comes back to pack
// and unpack.
int letterSize(char letter);
// Whether a letter is one of "iudbpxrsm" or their upper-case (repeated) forms.
bool knownLetter(char letter);
// Whether a known letter can carry the field: i u d b p x for integer-like fields (int32, 64-bit,
// boolean, fixed32 as a light userdata, fixed64 as 8 bytes), r for reals, s for strings and bytes, m for
// messages; upper-case exactly for repeated fields.
bool letterFits(char letter, const google::protobuf::FieldDescriptor* field);

// Wire writing for pack. appendInteger takes the 64-bit integer representation of FieldAccess.h; an
// int32 or enum is written as the varint of its 32 bits (5 bytes when negative), as pbc's patterns do.
void appendTag(std::string& out, const google::protobuf::FieldDescriptor* field, int wireType);
void appendVarint(std::string& out, uint64_t value);
void appendInteger(std::string& out, const google::protobuf::FieldDescriptor* field, uint64_t value);
void appendReal(std::string& out, const google::protobuf::FieldDescriptor* field, double value);
void appendLengthDelimited(std::string& out, std::string_view bytes);

} // namespace pbc
