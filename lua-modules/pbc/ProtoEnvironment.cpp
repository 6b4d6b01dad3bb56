#include "ProtoEnvironment.h"

#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <vector>

namespace pbc {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::DescriptorProto;
using google::protobuf::FieldDescriptor;
using google::protobuf::FieldDescriptorProto;
using google::protobuf::FileDescriptorProto;
using google::protobuf::FileDescriptorSet;

namespace {

// Keeps the library's build errors off stderr: registration reports its own short texts.
class SilentErrors : public DescriptorPool::ErrorCollector {
  public:
    void AddError(const std::string&, const std::string&, const google::protobuf::Message*, ErrorLocation,
                  const std::string&) override {}
    void AddWarning(const std::string&, const std::string&, const google::protobuf::Message*, ErrorLocation,
                    const std::string&) override {}
};

void plainField(FieldDescriptorProto& field) {
    field.clear_oneof_index();
    field.clear_proto3_optional();
}

void plainMessage(DescriptorProto& message) {
    for (FieldDescriptorProto& field : *message.mutable_field()) plainField(field);
    for (FieldDescriptorProto& field : *message.mutable_extension()) plainField(field);
    message.clear_oneof_decl();
    if (message.has_options()) message.mutable_options()->clear_map_entry();
    for (DescriptorProto& nested : *message.mutable_nested_type()) plainMessage(nested);
}

// pbc's view of a file: proto2, no oneofs, map entries as ordinary messages. Setting one member of a
// oneof would otherwise clear (and free) another, and a map keeps a second copy of its entries: both
// would leave sub-message handles pointing at freed memory.
void toPbcRules(FileDescriptorProto& file) {
    file.clear_syntax();
    for (DescriptorProto& message : *file.mutable_message_type()) plainMessage(message);
    for (FieldDescriptorProto& field : *file.mutable_extension()) plainField(field);
}

} // namespace

Environment::Environment() : factory_(&pool_) {
    FileDescriptorProto descriptorProto;
    FileDescriptorSet::descriptor()->file()->CopyTo(&descriptorProto);
    buildFile(descriptorProto);
}

bool Environment::buildFile(const FileDescriptorProto& file) {
    FileDescriptorProto copy = file;
    toPbcRules(copy);
    SilentErrors errors;
    return pool_.BuildFileCollectingErrors(copy, &errors) != nullptr;
}

bool Environment::registerSet(std::string_view data) {
    FileDescriptorSet set;
    if (data.size() > size_t(INT32_MAX) || !set.ParseFromArray(data.data(), int(data.size()))) {
        lastError = "register open google.protobuf.FileDescriptorSet fail";
        return false;
    }
    if (set.file_size() == 0) {
        lastError = "register empty";
        return false;
    }
    // Build whatever has its imports, again and again, until everything is built or nothing moves.
    std::vector<const FileDescriptorProto*> pending;
    for (const FileDescriptorProto& file : set.file()) pending.push_back(&file);
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const FileDescriptorProto& file = **it;
            if (pool_.FindFileByName(file.name())) {
                it = pending.erase(it);
                progress = true;
                continue;
            }
            bool ready = true;
            for (const std::string& dependency : file.dependency())
                ready = ready && pool_.FindFileByName(dependency);
            if (!ready) {
                ++it;
                continue;
            }
            if (!buildFile(file)) {
                lastError = "register open fail";
                return false;
            }
            it = pending.erase(it);
            progress = true;
        }
        if (!progress) {
            lastError = "register dependency error";
            return false;
        }
    }
    return true;
}

const Descriptor* Environment::findMessage(std::string_view name) const {
    return pool_.FindMessageTypeByName(std::string(name));
}

const google::protobuf::EnumDescriptor* Environment::findEnum(std::string_view name) const {
    return pool_.FindEnumTypeByName(std::string(name));
}

std::unique_ptr<google::protobuf::Message> Environment::newMessage(const Descriptor* type) {
    return std::unique_ptr<google::protobuf::Message>(factory_.GetPrototype(type)->New());
}

const FieldDescriptor* findField(const Descriptor* type, std::string_view name) {
    const FieldDescriptor* field = type->FindFieldByName(std::string(name));
    return field && field->type() != FieldDescriptor::TYPE_GROUP ? field : nullptr;
}

int typeCode(const FieldDescriptor* field) {
    int code = typeUnknown;
    switch (field->type()) {
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_SINT32:
        code = typeInt32;
        break;
    case FieldDescriptor::TYPE_FLOAT:
    case FieldDescriptor::TYPE_DOUBLE:
        code = typeReal;
        break;
    case FieldDescriptor::TYPE_BOOL:
        code = typeBool;
        break;
    case FieldDescriptor::TYPE_ENUM:
        code = typeEnum;
        break;
    case FieldDescriptor::TYPE_STRING:
        code = typeString;
        break;
    case FieldDescriptor::TYPE_MESSAGE:
        code = typeMessage;
        break;
    case FieldDescriptor::TYPE_FIXED64:
    case FieldDescriptor::TYPE_SFIXED64:
        code = typeFixed64;
        break;
    case FieldDescriptor::TYPE_FIXED32:
    case FieldDescriptor::TYPE_SFIXED32:
        code = typeFixed32;
        break;
    case FieldDescriptor::TYPE_BYTES:
        code = typeBytes;
        break;
    case FieldDescriptor::TYPE_INT64:
    case FieldDescriptor::TYPE_SINT64:
        code = typeInt64;
        break;
    case FieldDescriptor::TYPE_UINT32:
    case FieldDescriptor::TYPE_UINT64:
        code = typeUInt;
        break;
    case FieldDescriptor::TYPE_GROUP:
        return typeUnknown;
    }
    return field->is_repeated() ? code | repeatedFlag : code;
}

} // namespace pbc
