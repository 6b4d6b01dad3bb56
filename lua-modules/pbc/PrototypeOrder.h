// The order in which to build the dynamic-message prototypes that a message of a type needs.
//
// libprotobuf builds the prototype of a type together with the prototypes of the types its singular
// message fields hold, recursing once per type that is not built yet: a chain of 20,000 types, each
// holding the next, overflowed the stack. Built leaves first, a call recurses only into the types of its
// own group: the types that hold one another in a cycle (a strongly connected component of the types and
// their singular message fields). Pure computation over descriptors, without recursion.
#pragma once

#include <google/protobuf/descriptor.h>

#include <unordered_set>
#include <vector>

namespace pbc {

using TypeSet = std::unordered_set<const google::protobuf::Descriptor*>;

// The most types one group may hold: building its first type recurses through up to that many.
inline constexpr size_t maxPrototypeGroup = 1000;

// Every type that a message of `root` can hold at any depth, through any message field (libprotobuf
// builds a repeated field's type when its first element is added), and that `built` does not hold; in
// groups, each after every group whose types its types hold in singular fields.
std::vector<std::vector<const google::protobuf::Descriptor*>>
prototypeGroups(const google::protobuf::Descriptor* root, const TypeSet& built);

} // namespace pbc
