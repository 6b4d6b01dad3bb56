#include "FieldAccess.h"

#include <bit>
#include <cmath>

namespace pbc {

using google::protobuf::Reflection;

namespace {
int64_t signExtend32(uint64_t bits) {
    return int64_t(int32_t(uint32_t(bits)));
}
} // namespace

bool isInteger(const FieldDescriptor* f) {
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64:
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64:
    case FieldDescriptor::CPPTYPE_BOOL:
    case FieldDescriptor::CPPTYPE_ENUM:
        return true;
    default:
        return false;
    }
}

bool isReal(const FieldDescriptor* f) {
    return f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT ||
           f->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE;
}

bool isString(const FieldDescriptor* f) {
    return f->cpp_type() == FieldDescriptor::CPPTYPE_STRING;
}

bool isMessage(const FieldDescriptor* f) {
    return f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && f->type() == FieldDescriptor::TYPE_MESSAGE;
}

int fieldSize(const Message& m, const FieldDescriptor* f) {
    const Reflection* r = m.GetReflection();
    return f->is_repeated() ? r->FieldSize(m, f) : r->HasField(m, f) ? 1 : 0;
}

bool hasElement(const Message& m, const FieldDescriptor* f, double index) {
    return !f->is_repeated() || (index >= 0 && index < m.GetReflection()->FieldSize(m, f));
}

int elementIndex(const FieldDescriptor* f, double index) {
    return f->is_repeated() ? int(index) : 0;
}

uint64_t readInteger(const Message& m, const FieldDescriptor* f, int i) {
    const Reflection* r = m.GetReflection();
    const bool rep = f->is_repeated();
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        return uint64_t(int64_t(rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f)));
    case FieldDescriptor::CPPTYPE_INT64:
        return uint64_t(rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f));
    case FieldDescriptor::CPPTYPE_UINT32:
        return rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f);
    case FieldDescriptor::CPPTYPE_UINT64:
        return rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f);
    case FieldDescriptor::CPPTYPE_BOOL:
        return (rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f)) ? 1 : 0;
    case FieldDescriptor::CPPTYPE_ENUM:
        return uint64_t(int64_t(rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f)));
    default:
        return 0;
    }
}

double readReal(const Message& m, const FieldDescriptor* f, int i) {
    const Reflection* r = m.GetReflection();
    const bool rep = f->is_repeated();
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT)
        return rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f);
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE)
        return rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f);
    return 0;
}

const std::string& readString(const Message& m, const FieldDescriptor* f, int i, std::string& scratch) {
    const Reflection* r = m.GetReflection();
    return f->is_repeated() ? r->GetRepeatedStringReference(m, f, i, &scratch)
                            : r->GetStringReference(m, f, &scratch);
}

const Message& readMessage(const Message& m, const FieldDescriptor* f, int i) {
    const Reflection* r = m.GetReflection();
    return f->is_repeated() ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f);
}

uint64_t defaultInteger(const FieldDescriptor* f) {
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        return uint64_t(int64_t(f->default_value_int32()));
    case FieldDescriptor::CPPTYPE_INT64:
        return uint64_t(f->default_value_int64());
    case FieldDescriptor::CPPTYPE_UINT32:
        return f->default_value_uint32();
    case FieldDescriptor::CPPTYPE_UINT64:
        return f->default_value_uint64();
    case FieldDescriptor::CPPTYPE_BOOL:
        return f->default_value_bool() ? 1 : 0;
    case FieldDescriptor::CPPTYPE_ENUM:
        return uint64_t(int64_t(f->default_value_enum()->number()));
    default:
        return 0;
    }
}

uint64_t integerForField(const FieldDescriptor* f, uint64_t v) {
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_ENUM:
        return uint64_t(signExtend32(v));
    case FieldDescriptor::CPPTYPE_UINT32:
        return uint32_t(v);
    case FieldDescriptor::CPPTYPE_BOOL:
        return v != 0 ? 1 : 0;
    default:
        return v;
    }
}

double defaultReal(const FieldDescriptor* f) {
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT) return f->default_value_float();
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE) return f->default_value_double();
    return 0;
}

void writeInteger(Message& m, const FieldDescriptor* f, uint64_t v, bool skipDefault) {
    const Reflection* r = m.GetReflection();
    const bool rep = f->is_repeated();
    const bool skip = skipDefault && !rep && !f->is_required();
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: {
        const int32_t x = int32_t(uint32_t(v));
        if (skip && x == f->default_value_int32()) return;
        rep ? r->AddInt32(&m, f, x) : r->SetInt32(&m, f, x);
        return;
    }
    case FieldDescriptor::CPPTYPE_INT64: {
        const int64_t x = int64_t(v);
        if (skip && x == f->default_value_int64()) return;
        rep ? r->AddInt64(&m, f, x) : r->SetInt64(&m, f, x);
        return;
    }
    case FieldDescriptor::CPPTYPE_UINT32: {
        const uint32_t x = uint32_t(v);
        if (skip && x == f->default_value_uint32()) return;
        rep ? r->AddUInt32(&m, f, x) : r->SetUInt32(&m, f, x);
        return;
    }
    case FieldDescriptor::CPPTYPE_UINT64:
        if (skip && v == f->default_value_uint64()) return;
        rep ? r->AddUInt64(&m, f, v) : r->SetUInt64(&m, f, v);
        return;
    case FieldDescriptor::CPPTYPE_BOOL: {
        const bool x = v != 0;
        if (skip && x == f->default_value_bool()) return;
        rep ? r->AddBool(&m, f, x) : r->SetBool(&m, f, x);
        return;
    }
    case FieldDescriptor::CPPTYPE_ENUM: {
        // A number the enum does not declare is kept by the library beside the known fields and written.
        const int32_t x = int32_t(uint32_t(v));
        if (skip && x == f->default_value_enum()->number()) return;
        rep ? r->AddEnumValue(&m, f, x) : r->SetEnumValue(&m, f, x);
        return;
    }
    default:
        return;
    }
}

void writeReal(Message& m, const FieldDescriptor* f, double v, bool skipDefault) {
    const Reflection* r = m.GetReflection();
    const bool rep = f->is_repeated();
    const bool skip = skipDefault && !rep && !f->is_required();
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT) {
        const float x = toFloat(v);
        if (skip && x == f->default_value_float()) return;
        rep ? r->AddFloat(&m, f, x) : r->SetFloat(&m, f, x);
    } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE) {
        if (skip && v == f->default_value_double()) return;
        rep ? r->AddDouble(&m, f, v) : r->SetDouble(&m, f, v);
    }
}

void writeString(Message& m, const FieldDescriptor* f, std::string_view v, bool skipDefault) {
    if (f->cpp_type() != FieldDescriptor::CPPTYPE_STRING) return;
    const Reflection* r = m.GetReflection();
    const bool rep = f->is_repeated();
    if (skipDefault && !rep && !f->is_required() && v == f->default_value_string()) return;
    rep ? r->AddString(&m, f, std::string(v)) : r->SetString(&m, f, std::string(v));
}

Message* writeMessage(Message& m, const FieldDescriptor* f) {
    const Reflection* r = m.GetReflection();
    return f->is_repeated() ? r->AddMessage(&m, f) : r->MutableMessage(&m, f);
}

uint64_t integerFromWire(const FieldDescriptor* f, uint64_t bits) {
    switch (f->type()) {
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_SFIXED32:
    case FieldDescriptor::TYPE_ENUM:
        return uint64_t(signExtend32(bits));
    case FieldDescriptor::TYPE_UINT32:
    case FieldDescriptor::TYPE_FIXED32:
        return uint32_t(bits);
    case FieldDescriptor::TYPE_SINT32: {
        const uint32_t z = uint32_t(bits);
        return uint64_t(int64_t(int32_t(z >> 1) ^ -int32_t(z & 1)));
    }
    case FieldDescriptor::TYPE_SINT64:
        return (bits >> 1) ^ (0 - (bits & 1));
    case FieldDescriptor::TYPE_BOOL:
        return bits != 0 ? 1 : 0;
    default: // int64, uint64, fixed64, sfixed64
        return bits;
    }
}

double realFromWire(const FieldDescriptor* f, uint64_t bits) {
    if (f->type() == FieldDescriptor::TYPE_FLOAT) return std::bit_cast<float>(uint32_t(bits));
    return std::bit_cast<double>(bits);
}

uint64_t signedBits(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775808.0) return uint64_t(INT64_MAX);
    if (v < -9223372036854775808.0) return uint64_t(INT64_MIN);
    return uint64_t(int64_t(v));
}

uint64_t unsignedBits(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    if (v < 0) return signedBits(v);
    return uint64_t(v);
}

float toFloat(double v) {
    if (v > 3.4028234663852886e38) return HUGE_VALF;
    if (v < -3.4028234663852886e38) return -HUGE_VALF;
    return float(v);
}

namespace {

bool parseAt(Message& m, std::string_view data, int depth) {
    return scanMessage(m.GetDescriptor(), data, [&](const FieldDescriptor* f, const WireValue& v) -> bool {
        switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_MESSAGE: {
            if (depth >= maxMessageDepth) return false;
            Message* sub = writeMessage(m, f);
            if (!f->is_repeated()) sub->Clear(); // the last occurrence wins, occurrences are not merged
            return parseAt(*sub, v.bytes, depth + 1);
        }
        case FieldDescriptor::CPPTYPE_STRING:
            writeString(m, f, v.bytes, false);
            return true;
        case FieldDescriptor::CPPTYPE_FLOAT:
        case FieldDescriptor::CPPTYPE_DOUBLE:
            writeReal(m, f, realFromWire(f, v.bits), false);
            return true;
        case FieldDescriptor::CPPTYPE_ENUM:
            if (!f->enum_type()->FindValueByNumber(int32_t(uint32_t(v.bits)))) return true;
            writeInteger(m, f, integerFromWire(f, v.bits), false);
            return true;
        default:
            writeInteger(m, f, integerFromWire(f, v.bits), false);
            return true;
        }
    });
}

} // namespace

bool parseMessage(Message& m, std::string_view data) {
    return parseAt(m, data, 0);
}

} // namespace pbc
