// The type registry behind the "protobuf.c" module: a descriptor pool and a dynamic-message factory of
// the protobuf library, filled from FileDescriptorSet data (as `protoc -o` writes it) under pbc's rules.
// No Lua here.
//
// Registration rules: files come in any order within a set and may import files of earlier sets; a file
// whose name is already known is skipped; the pool starts out knowing descriptor.proto. Every file is
// taken as proto2 whatever its `syntax` says (repeated scalars are packed only with [packed=true],
// every optional field has presence); oneofs, weak fields and map entries become plain optional fields
// and repeated entry messages, as pbc has them; uninterpreted options are dropped unread; a string
// field carries any bytes (it is built as a bytes field, and still reports the type code of a string);
// extension ranges are clamped to the field numbers (see clampExtensionRanges). Registering a set costs
// time linear in its files and their imports.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace pbc {

// The type codes the module reports for a field: what kind of Lua value carries it.
enum TypeCode : int {
    typeUnknown = 0,
    typeInt32 = 1,   // int32, sint32
    typeReal = 2,    // float, double
    typeBool = 3,    //
    typeEnum = 4,    //
    typeString = 5,  //
    typeMessage = 6, //
    typeFixed64 = 7, // fixed64, sfixed64
    typeFixed32 = 8, // fixed32, sfixed32
    typeBytes = 9,   //
    typeInt64 = 10,  // int64, sint64
    typeUInt = 11,   // uint32, uint64
    repeatedFlag = 128,
};

class Environment {
  public:
    Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // Registers the files of a serialized FileDescriptorSet. On failure returns false and sets
    // lastError; files built before the failure stay registered.
    bool registerSet(std::string_view data);

    const google::protobuf::Descriptor* findMessage(std::string_view name) const;
    const google::protobuf::EnumDescriptor* findEnum(std::string_view name) const;
    // A new empty message of a type of this environment; null when the types its messages can hold
    // include more than maxPrototypeGroup that hold one another in a cycle (see PrototypeOrder.h).
    std::unique_ptr<google::protobuf::Message> newMessage(const google::protobuf::Descriptor* type);
    // The type code of a field of this environment, with repeatedFlag added for a repeated field.
    int typeCode(const google::protobuf::FieldDescriptor* field) const;

    std::string lastError;

  private:
    bool buildFile(const google::protobuf::FileDescriptorProto& file);

    google::protobuf::DescriptorPool pool_;
    google::protobuf::DynamicMessageFactory factory_; // after pool_: its prototypes refer to the pool
    // Fields declared string and built as bytes.
    std::unordered_set<const google::protobuf::FieldDescriptor*> stringFields_;
    // Types whose prototype is built, and those of every type their messages can hold.
    std::unordered_set<const google::protobuf::Descriptor*> prototypes_;
};

// The field of that name, or null (also for groups, which the module does not support).
const google::protobuf::FieldDescriptor* findField(const google::protobuf::Descriptor* type,
                                                   std::string_view name);

} // namespace pbc
