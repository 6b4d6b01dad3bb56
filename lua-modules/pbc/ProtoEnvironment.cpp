#include "ProtoEnvironment.h"

#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>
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

// libprotobuf's reflection refuses weak fields of a dynamic message (a failed CHECK, whatever field of
// the type is used), so a weak field is a plain optional one here.
void plainField(FieldDescriptorProto& field) {
    field.clear_oneof_index();
    field.clear_proto3_optional();
    if (field.has_options()) field.mutable_options()->clear_weak();
}

// Extension ranges only let other files extend a message, and extensions are not supported; but
// libprotobuf refuses a file whose ranges leave the field numbers. pbc's own descriptor writer gives
// "to max" as the end -1, so an end that is not positive, or beyond the largest number, is the largest
// number; a start below 1 is 1; a range left empty is dropped.
void clampExtensionRanges(DescriptorProto& message) {
    constexpr int32_t end = FieldDescriptor::kMaxNumber + 1; // ends are exclusive
    auto& ranges = *message.mutable_extension_range();
    for (int i = ranges.size(); i-- > 0;) {
        DescriptorProto::ExtensionRange& range = ranges[i];
        if (range.start() < 1) range.set_start(1);
        if (range.end() < 1 || range.end() > end) range.set_end(end);
        if (range.end() <= range.start()) ranges.erase(ranges.begin() + i);
    }
}

void plainMessage(DescriptorProto& message) {
    for (FieldDescriptorProto& field : *message.mutable_field()) plainField(field);
    for (FieldDescriptorProto& field : *message.mutable_extension()) plainField(field);
    message.clear_oneof_decl();
    if (message.has_options()) message.mutable_options()->clear_map_entry();
    clampExtensionRanges(message);
    for (DescriptorProto& nested : *message.mutable_nested_type()) plainMessage(nested);
}

// pbc's view of a file: proto2, no oneofs, no weak fields, map entries as ordinary messages. Setting one
// member of a oneof would otherwise clear (and free) another, and a map keeps a second copy of its
// entries: both would leave sub-message handles pointing at freed memory.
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
    // Each file waits for those of its imports that the pool does not know yet; building a file releases
    // the files that wait for its name. So every file is built once, after its imports, in time linear in
    // the files and their imports whatever their order. A file whose name is known when its turn comes
    // is skipped (known before the set, or built from an earlier file of the same name).
    const int count = set.file_size();
    std::vector<int> unmet(count, 0);
    std::unordered_map<std::string_view, std::vector<int>> waiting; // import name -> files that wait
    std::vector<int> ready;
    for (int i = 0; i < count; ++i) {
        const FileDescriptorProto& file = set.file(i);
        if (pool_.FindFileByName(file.name())) continue;
        for (const std::string& dependency : file.dependency()) {
            if (pool_.FindFileByName(dependency)) continue;
            std::vector<int>& waiters = waiting[dependency];
            if (!waiters.empty() && waiters.back() == i)
                continue; // listed twice: libprotobuf refuses it later
            waiters.push_back(i);
            ++unmet[i];
        }
        if (unmet[i] == 0) ready.push_back(i);
    }
    for (size_t next = 0; next < ready.size(); ++next) {
        const FileDescriptorProto& file = set.file(ready[next]);
        if (pool_.FindFileByName(file.name())) continue;
        if (!buildFile(file)) {
            lastError = "register open fail";
            return false;
        }
        const auto released = waiting.find(file.name());
        if (released == waiting.end()) continue;
        for (int i : released->second)
            if (--unmet[i] == 0) ready.push_back(i);
        waiting.erase(released);
    }
    // What is left waits for an import that is not in the set, or for itself through a cycle.
    for (const FileDescriptorProto& file : set.file()) {
        if (!pool_.FindFileByName(file.name())) {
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
