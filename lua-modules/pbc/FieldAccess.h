// Typed access to one field of a dynamic message, dispatched on the field's C++ type and label so that no
// call can reach a reflection getter or setter of the wrong kind (the library aborts on those).
//
// Integer-like fields (int32/64, uint32/64, sint, fixed, sfixed, bool, enum) share one representation:
// the value as 64 bits, signed kinds sign-extended, unsigned kinds zero-extended, bool 0 or 1, an enum its
// number. Each reader converts from it the way the Lua side asks.
#pragma once

#include "WireScanner.h"

#include <google/protobuf/message.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pbc {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// How deep sub-messages may nest below a root, when read and when written: libprotobuf recurses through
// a message to size, write and destroy it, so no message this module builds is deeper.
inline constexpr int maxMessageDepth = 100;

bool isInteger(const FieldDescriptor* field);
bool isReal(const FieldDescriptor* field);
bool isString(const FieldDescriptor* field); // string or bytes
bool isMessage(const FieldDescriptor* field);

// Elements of a repeated field; 1 or 0 for a singular field that is set or not.
int fieldSize(const Message& m, const FieldDescriptor* field);
// Whether `index` names a value: any index for a singular field, an element for a repeated one.
bool hasElement(const Message& m, const FieldDescriptor* field, double index);
int elementIndex(const FieldDescriptor* field, double index);

// Readers; `index` is an element index for a repeated field (checked with hasElement) and ignored
// otherwise. A singular field that is not set reads as its default.
uint64_t readInteger(const Message& m, const FieldDescriptor* field, int index);
double readReal(const Message& m, const FieldDescriptor* field, int index);
const std::string& readString(const Message& m, const FieldDescriptor* field, int index,
                              std::string& scratch);
const Message& readMessage(const Message& m, const FieldDescriptor* field, int index);

uint64_t defaultInteger(const FieldDescriptor* field);
// A 64-bit value as the field holds it (an int32 keeps its low 32 bits, sign-extended; a bool is 0 or 1).
uint64_t integerForField(const FieldDescriptor* field, uint64_t value);
double defaultReal(const FieldDescriptor* field);

// Writers: a repeated field gets a new element, a singular field is set. With skipDefault an optional
// singular field is left alone when the value equals its default, so it is not written.
void writeInteger(Message& m, const FieldDescriptor* field, uint64_t value, bool skipDefault);
void writeReal(Message& m, const FieldDescriptor* field, double value, bool skipDefault);
void writeString(Message& m, const FieldDescriptor* field, std::string_view value, bool skipDefault);
// The sub-message to fill: a new element of a repeated field, the (one) sub-message of a singular one.
Message* writeMessage(Message& m, const FieldDescriptor* field);

// Wire bits to the representations above.
uint64_t integerFromWire(const FieldDescriptor* field, uint64_t bits);
double realFromWire(const FieldDescriptor* field, uint64_t bits);

// Conversions of Lua numbers: toward zero, saturating at the 64-bit range, NaN as 0; the bits of the
// result. A float field takes a double rounded, beyond its range as an infinity.
uint64_t signedBits(double value);
uint64_t unsignedBits(double value);
float toFloat(double value);

// Fills a message from wire data under the scanner's rules; a singular sub-message takes its last
// occurrence, and an enum number the type does not declare leaves the field absent. Fails on
// sub-messages nested deeper than maxMessageDepth.
bool parseMessage(Message& m, std::string_view data);

} // namespace pbc
