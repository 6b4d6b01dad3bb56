#include "PrototypeOrder.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace pbc {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

namespace {

bool holdsMessage(const FieldDescriptor* field) {
    return field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
}

// The types not built that a message of `root` can hold through any message field, root first.
std::vector<const Descriptor*> reachableTypes(const Descriptor* root, const TypeSet& built) {
    std::vector<const Descriptor*> types;
    if (built.count(root)) return types;
    TypeSet seen{root};
    types.push_back(root);
    for (size_t i = 0; i < types.size(); ++i) {
        const Descriptor* type = types[i];
        for (int f = 0; f < type->field_count(); ++f) {
            const FieldDescriptor* field = type->field(f);
            if (!holdsMessage(field)) continue;
            const Descriptor* held = field->message_type();
            if (!built.count(held) && seen.insert(held).second) types.push_back(held);
        }
    }
    return types;
}

} // namespace

std::vector<std::vector<const Descriptor*>> prototypeGroups(const Descriptor* root, const TypeSet& built) {
    // Tarjan's algorithm over the singular message fields, its recursion an explicit stack of (type,
    // next field). A group completes when the first of its types to be entered is left, after every
    // group it leads to.
    struct Visit {
        int index;
        int low;   // the least index this type reaches among the types still open
        bool open; // entered and not yet in a group
    };
    std::unordered_map<const Descriptor*, Visit> visits; // references stay valid as it grows
    std::vector<const Descriptor*> open;
    std::vector<std::pair<const Descriptor*, int>> calls;
    std::vector<std::vector<const Descriptor*>> groups;
    const auto enter = [&](const Descriptor* type) {
        const int index = int(visits.size());
        visits.emplace(type, Visit{index, index, true});
        open.push_back(type);
        calls.emplace_back(type, 0);
    };
    for (const Descriptor* start : reachableTypes(root, built)) {
        if (visits.count(start)) continue;
        enter(start);
        while (!calls.empty()) {
            const Descriptor* type = calls.back().first;
            Visit& visit = visits.at(type);
            if (const int next = calls.back().second++; next < type->field_count()) {
                const FieldDescriptor* field = type->field(next);
                if (!holdsMessage(field) || field->is_repeated() || built.count(field->message_type()))
                    continue;
                const auto held = visits.find(field->message_type());
                if (held == visits.end())
                    enter(field->message_type());
                else if (held->second.open)
                    visit.low = std::min(visit.low, held->second.index);
                continue;
            }
            calls.pop_back();
            if (!calls.empty()) {
                Visit& caller = visits.at(calls.back().first);
                caller.low = std::min(caller.low, visit.low);
            }
            if (visit.low != visit.index) continue;
            std::vector<const Descriptor*>& group = groups.emplace_back();
            const Descriptor* member = nullptr;
            while (member != type) {
                member = open.back();
                open.pop_back();
                visits.at(member).open = false;
                group.push_back(member);
            }
        }
    }
    return groups;
}

} // namespace pbc
