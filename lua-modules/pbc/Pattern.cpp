#include "Pattern.h"

#include "FieldAccess.h"
#include "WireScanner.h"

#include <bit>
#include <cctype>

namespace pbc {

using google::protobuf::Descriptor;

namespace {

bool conversionFits(char conversion, const FieldDescriptor* f) {
    if (conversion == 'a') return f->is_repeated();
    if (f->is_repeated()) return false;
    switch (conversion) {
    case 'd':
    case 'D':
        return isInteger(f);
    case 'F':
        return isReal(f);
    case 's':
        return isString(f) || isMessage(f);
    default:
        return false;
    }
}

std::string_view nextToken(std::string_view& rest) {
    size_t start = 0;
    while (start < rest.size() && std::isspace(static_cast<unsigned char>(rest[start]))) ++start;
    size_t end = start;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
    const std::string_view token = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return token;
}

} // namespace

bool parsePatternFormat(const Descriptor* type, std::string_view format,
                        std::vector<const FieldDescriptor*>& fields) {
    fields.clear();
    for (;;) {
        std::string_view name = nextToken(format);
        if (name.empty()) return true;
        if (name.front() == '@') name.remove_prefix(1);
        const std::string_view conversion = nextToken(format);
        if (conversion.size() != 2 || conversion[0] != '%') return false;
        const FieldDescriptor* f = findField(type, name);
        if (!f || !conversionFits(conversion[1], f)) return false;
        fields.push_back(f);
    }
}

int letterSize(char letter) {
    switch (letter) {
    case 'i':
    case 'b':
    case 'p':
        return 4;
    case 'r':
    case 'x':
    case 'u':
    case 'd':
        return 8;
    case 's':
    case 'm':
        return 16;
    default:
        return 64;
    }
}

bool knownLetter(char letter) {
    const char lower = char(std::tolower(static_cast<unsigned char>(letter)));
    return std::string_view("iudbpxrsm").find(lower) != std::string_view::npos;
}

bool letterFits(char letter, const FieldDescriptor* f) {
    const bool repeated = std::isupper(static_cast<unsigned char>(letter));
    if (repeated != f->is_repeated()) return false;
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'i':
    case 'u':
    case 'd':
    case 'b':
    case 'p':
    case 'x':
        return isInteger(f);
    case 'r':
        return isReal(f);
    case 's':
        return isString(f);
    case 'm':
        return isMessage(f);
    default:
        return false;
    }
}

void appendVarint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(char(value | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

void appendTag(std::string& out, const FieldDescriptor* f, int wireType) {
    appendVarint(out, (uint64_t(uint32_t(f->number())) << 3) | uint64_t(wireType));
}

namespace {
void appendFixed(std::string& out, uint64_t bits, int size) {
    for (int i = 0; i < size; ++i) out.push_back(char(bits >> (8 * i)));
}
} // namespace

void appendInteger(std::string& out, const FieldDescriptor* f, uint64_t v) {
    switch (f->type()) {
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_ENUM:
    case FieldDescriptor::TYPE_UINT32:
        appendVarint(out, uint32_t(v));
        return;
    case FieldDescriptor::TYPE_BOOL:
        appendVarint(out, v != 0 ? 1 : 0);
        return;
    case FieldDescriptor::TYPE_SINT32: {
        const uint32_t x = uint32_t(v);
        appendVarint(out, (x << 1) ^ uint32_t(-(x >> 31)));
        return;
    }
    case FieldDescriptor::TYPE_SINT64:
        appendVarint(out, (v << 1) ^ (0 - (v >> 63)));
        return;
    case FieldDescriptor::TYPE_FIXED32:
    case FieldDescriptor::TYPE_SFIXED32:
        appendFixed(out, v, 4);
        return;
    case FieldDescriptor::TYPE_FIXED64:
    case FieldDescriptor::TYPE_SFIXED64:
        appendFixed(out, v, 8);
        return;
    default: // int64, uint64
        appendVarint(out, v);
        return;
    }
}

void appendReal(std::string& out, const FieldDescriptor* f, double value) {
    if (f->type() == FieldDescriptor::TYPE_FLOAT)
        appendFixed(out, std::bit_cast<uint32_t>(toFloat(value)), 4);
    else
        appendFixed(out, std::bit_cast<uint64_t>(value), 8);
}

void appendLengthDelimited(std::string& out, std::string_view bytes) {
    appendVarint(out, bytes.size());
    out.append(bytes);
}

} // namespace pbc
