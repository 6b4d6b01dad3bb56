// A serialized FileDescriptorSet of small files in one chain of imports, for the registration tests and
// benchmarks of "protobuf.c". File i ("chain/f<i>.proto") imports file i - 1 and declares
//   message chain.M<i> { optional int32 value = 1; optional M<i-1> previous = 2; }
// (M0 has no `previous`). Reversed, the set lists every file before the file it imports.
#pragma once

#include "DescribeField.h"

#include <google/protobuf/descriptor.pb.h>

#include <string>

// prefix, i, suffix as one text (appended piece by piece: GCC 12 warns wrongly on "text" + std::string).
inline std::string numberedName(const char* prefix, int i, const char* suffix) {
    std::string name = prefix;
    name += std::to_string(i);
    name += suffix;
    return name;
}

inline std::string chainedFileSet(int files, bool reversed) {
    using google::protobuf::FieldDescriptorProto;
    google::protobuf::FileDescriptorSet set;
    for (int k = 0; k < files; ++k) {
        const int i = reversed ? files - 1 - k : k;
        google::protobuf::FileDescriptorProto* file = set.add_file();
        file->set_name(numberedName("chain/f", i, ".proto"));
        file->set_package("chain");
        google::protobuf::DescriptorProto* message = file->add_message_type();
        message->set_name(numberedName("M", i, ""));
        describeField(message->add_field(), "value", 1, FieldDescriptorProto::TYPE_INT32);
        if (i == 0) continue;
        file->add_dependency(numberedName("chain/f", i - 1, ".proto"));
        describeField(message->add_field(), "previous", 2, FieldDescriptorProto::TYPE_MESSAGE,
                      numberedName(".chain.M", i - 1, ""));
    }
    return set.SerializeAsString();
}
