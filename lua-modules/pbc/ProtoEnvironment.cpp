#include "ProtoEnvironment.h"
#include "PrototypeOrder.h"

#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// pbc reads only the options it knows, given as the option fields themselves (such as packed). An
// uninterpreted option would be interpreted by libprotobuf while it builds the file: an aggregate value
// is parsed recursively, once per level and without a limit, and weak or map_entry would come back
// that way. So every one is dropped.
template <class Declaration> void dropUninterpretedOptions(Declaration& declaration) {
    if (declaration.has_options()) declaration.mutable_options()->clear_uninterpreted_option();
}

void dropUninterpretedOptions(google::protobuf::EnumDescriptorProto& type) {
    dropUninterpretedOptions<>(type);
    for (auto& value : *type.mutable_value()) dropUninterpretedOptions(value);
}

// libprotobuf's reflection refuses weak fields of a dynamic message (a failed CHECK, whatever field of
// the type is used), so a weak field is a plain optional one here.
void plainField(FieldDescriptorProto& field) {
    field.clear_oneof_index();
    field.clear_proto3_optional();
    dropUninterpretedOptions(field);
    if (field.has_options()) field.mutable_options()->clear_weak();
}

// libprotobuf reads a bytes default C-escaped and a string default as it stands, so the default of a
// string field taken as bytes is escaped here: every byte but printable ASCII other than the backslash
// as three octal digits, which reads back as the same bytes (zero bytes included).
std::string escapedDefault(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            escaped += char(c);
            continue;
        }
        const char octal[] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)), char('0' + (c & 7))};
        escaped.append(octal, sizeof octal);
    }
    return escaped;
}

// pbc carries any bytes in a string field, but libprotobuf logs an error line at every serialization
// of a string field whose value is not UTF-8. A message field declared string is built as bytes (the
// same wire form); the environment remembers it, so that its type code stays that of a string.
void stringAsBytes(FieldDescriptorProto& field) {
    if (field.type() != FieldDescriptorProto::TYPE_STRING) return;
    field.set_type(FieldDescriptorProto::TYPE_BYTES);
    if (field.has_default_value()) field.set_default_value(escapedDefault(field.default_value()));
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
    for (FieldDescriptorProto& field : *message.mutable_field()) {
        plainField(field);
        stringAsBytes(field);
    }
    for (FieldDescriptorProto& field : *message.mutable_extension()) plainField(field);
    message.clear_oneof_decl();
    dropUninterpretedOptions(message);
    if (message.has_options()) message.mutable_options()->clear_map_entry();
    clampExtensionRanges(message);
    for (auto& range : *message.mutable_extension_range()) dropUninterpretedOptions(range);
    for (auto& type : *message.mutable_enum_type()) dropUninterpretedOptions(type);
    for (DescriptorProto& nested : *message.mutable_nested_type()) plainMessage(nested);
}

// pbc's view of a file: proto2, no oneofs, no weak fields, map entries as ordinary messages, string
// fields as bytes, no uninterpreted options. Setting one member of a oneof would otherwise clear (and
// free) another, and a map keeps a second copy of its entries: both would leave sub-message handles
// pointing at freed memory.
void toPbcRules(FileDescriptorProto& file) {
    file.clear_syntax();
    dropUninterpretedOptions(file);
    for (DescriptorProto& message : *file.mutable_message_type()) plainMessage(message);
    for (FieldDescriptorProto& field : *file.mutable_extension()) plainField(field);
    for (auto& type : *file.mutable_enum_type()) dropUninterpretedOptions(type);
    for (auto& service : *file.mutable_service()) {
        dropUninterpretedOptions(service);
        for (auto& method : *service.mutable_method()) dropUninterpretedOptions(method);
    }
}

// The fields of `type` (and of its nested types) that `declared` gives as strings; the built type has
// the declaration's fields and nested types in the declaration's order.
void collectStringFields(const Descriptor* type, const DescriptorProto& declared,
                         std::unordered_set<const FieldDescriptor*>& fields) {
    for (int i = 0; i < type->field_count(); ++i)
        if (declared.field(i).type() == FieldDescriptorProto::TYPE_STRING) fields.insert(type->field(i));
    for (int i = 0; i < type->nested_type_count(); ++i)
        collectStringFields(type->nested_type(i), declared.nested_type(i), fields);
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
    const google::protobuf::FileDescriptor* built = pool_.BuildFileCollectingErrors(copy, &errors);
    if (!built) return false;
    for (int i = 0; i < built->message_type_count(); ++i)
        collectStringFields(built->message_type(i), file.message_type(i), stringFields_);
    return true;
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
    // A type counts as built with every type its messages can hold, so all or none of them are built.
    if (!prototypes_.count(type)) {
        const std::vector<std::vector<const Descriptor*>> groups = prototypeGroups(type, prototypes_);
        for (const std::vector<const Descriptor*>& group : groups)
            if (group.size() > maxPrototypeGroup) return nullptr;
        for (const std::vector<const Descriptor*>& group : groups) {
            for (const Descriptor* member : group) {
                factory_.GetPrototype(member);
                prototypes_.insert(member);
            }
        }
    }
    return std::unique_ptr<google::protobuf::Message>(factory_.GetPrototype(type)->New());
}

const FieldDescriptor* findField(const Descriptor* type, std::string_view name) {
    const FieldDescriptor* field = type->FindFieldByName(std::string(name));
    return field && field->type() != FieldDescriptor::TYPE_GROUP ? field : nullptr;
}

int Environment::typeCode(const FieldDescriptor* field) const {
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
        code = stringFields_.count(field) ? typeString : typeBytes;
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
