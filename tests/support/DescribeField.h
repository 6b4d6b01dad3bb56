// Filling in the fields of descriptors built with libprotobuf, for the tests and benchmarks of
// "protobuf.c" that make their own descriptor sets.
#pragma once

#include <google/protobuf/descriptor.pb.h>

#include <string>

// Fills `field` (a new field or extension of a message or file being built) and returns it; a message
// field names its type in `typeName`.
inline google::protobuf::FieldDescriptorProto*
describeField(google::protobuf::FieldDescriptorProto* field, const std::string& name, int number,
              google::protobuf::FieldDescriptorProto::Type type, const std::string& typeName = "",
              google::protobuf::FieldDescriptorProto::Label label =
                  google::protobuf::FieldDescriptorProto::LABEL_OPTIONAL) {
    field->set_name(name);
    field->set_number(number);
    field->set_label(label);
    field->set_type(type);
    if (!typeName.empty()) field->set_type_name(typeName);
    return field;
}
