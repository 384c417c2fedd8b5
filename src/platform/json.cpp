// Values, documents and writing; reading text runs in the kernel the CPU suits
// best (json_reader.h).
#include "platform/json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/json_reader.h"

namespace Expo::Platform::Json {
namespace {

using Detail::FieldInfo;
using Detail::IntegralFromDouble;
using Detail::Kind;
using Detail::RecordInfo;
using Detail::TypeDesc;

// One shared null that lives as long as the program, so lookups that find nothing can return a
// reference instead of a pointer.
const Value& NullValue() {
    static const Value kNull;
    return kNull;
}

// ---- Writing.

void WriteInt(std::string& out, std::int64_t i) {
    // Large enough for the longest case, the minimum 64-bit value with its sign (20 characters),
    // so the result's error code needs no check.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, res.ptr);
}

template <class F>
void WriteFloating(std::string& out, F f) {
    // JSON has no notation for infinity or NaN, so both become null and do not survive a round
    // trip as numbers.
    if (!std::isfinite(f)) {
        out += "null";
        return;
    }
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    out += text;
    // Keep the number visibly fractional so readers see a float, as other writers do.
    if (text.find_first_of(".e") == std::string_view::npos) {
        // 3.0 comes out of to_chars as "3" and is written "3.0"; "1e+30" already has an exponent
        // and stays as it is.
        out += ".0";
    }
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    // Goes through unsigned char because plain char may be signed, which would make the range
    // comparisons below fail for bytes from 0x80 up.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) {
            lo = 0xA0;  // no overlong forms
        } else if (c == 0xED) {
            hi = 0x9F;  // no surrogates
        }
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) {
            lo = 0x90;
        } else if (c == 0xF4) {
            hi = 0x8F;  // nothing above U+10FFFF
        }
    } else {
        // Stray continuation bytes (0x80 to 0xBF), the lead bytes 0xC0 and 0xC1, which could only
        // start overlong forms, and anything above 0xF4.
        return 0;
    }
    // Must come before the continuation bytes are read, since a string may end in the middle of a
    // character.
    if (i + len > s.size()) {
        return 0;
    }
    // Only the second byte has a narrowed range. ED A0 80 would denote the surrogate U+D800 and
    // fails here because A0 is above 9F; the remaining bytes need just the general range.
    if (byte(i + 1) < lo || byte(i + 1) > hi) {
        return 0;
    }
    for (std::size_t k = 2; k < len; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return len;
}

// Appends the quoted and escaped string. Valid non-ASCII text is copied as UTF-8 rather than
// escaped, and invalid bytes are replaced, so the output is valid UTF-8 whatever the input holds.
void WriteString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            std::size_t len = Utf8SequenceLength(s, i);
            if (len == 0) {
                // Writes U+FFFD and moves on by a single byte, so text after a broken sequence is
                // kept: the bytes E2 41 become U+FFFD followed by "A".
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s.data() + i, len);
                i += len;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

// A float read back as the double its shortest text denotes (0.1f becomes 0.1, not 0.10000000149).
double FloatAsDouble(float f) {
    // Infinity and NaN have no decimal digits to go through and are widened directly.
    if (!std::isfinite(f)) {
        return static_cast<double>(f);
    }
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0.0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

}  // namespace

// ---- Value.

Value::Value(unsigned long u) : m_type(Type::Number) {
    // Up to the signed 64-bit maximum the number is kept exactly as an integer. Beyond that only
    // the double below represents it, so 18446744073709551615 is rounded to the nearest double.
    if (u <= static_cast<unsigned long>(std::numeric_limits<std::int64_t>::max())) {
        m_isInteger = true;
        m_int = static_cast<std::int64_t>(u);
    }
    m_double = static_cast<double>(u);
}

Value::Value(float f) : Value(FloatAsDouble(f)) {}

Value Value::MakeObject() {
    Value v;
    v.m_type = Type::Object;
    return v;
}

Value Value::MakeArray() {
    Value v;
    v.m_type = Type::Array;
    return v;
}

// Asks about the numeric value, not the storage: a number held as a double also counts when
// IntegralFromDouble accepts it.
bool Value::IsInteger() const {
    if (m_type != Type::Number) {
        return false;
    }
    std::int64_t ignored;
    return m_isInteger || IntegralFromDouble(m_double, ignored);
}

bool Value::AsBool(bool fallback) const {
    return m_type == Type::Bool ? m_bool : fallback;
}

// The fallback covers a value of another type as well as a number that IntegralFromDouble refuses
// to convert; strings are not parsed as numbers.
std::int64_t Value::AsInt64(std::int64_t fallback) const {
    if (m_type != Type::Number) {
        return fallback;
    }
    if (m_isInteger) {
        return m_int;
    }
    std::int64_t out = fallback;
    return IntegralFromDouble(m_double, out) ? out : fallback;
}

std::int32_t Value::AsInt(std::int32_t fallback) const {
    if (m_type != Type::Number) {
        return fallback;
    }
    if (m_isInteger) {
        // An integer outside 32 bits yields the fallback instead of wrapping: 3000000000 does not
        // become -1294967296.
        if (m_int < std::numeric_limits<std::int32_t>::min() ||
            m_int > std::numeric_limits<std::int32_t>::max()) {
            return fallback;
        }
        return static_cast<std::int32_t>(m_int);
    }
    std::int32_t out = fallback;
    return IntegralFromDouble(m_double, out) ? out : fallback;
}

double Value::AsDouble(double fallback) const {
    if (m_type != Type::Number) {
        return fallback;
    }
    // Integers above 2^53 in magnitude may be rounded here; AsInt64 returns them exactly.
    return m_isInteger ? static_cast<double>(m_int) : m_double;
}

std::string Value::AsString(std::string_view fallback) const {
    return m_type == Type::String ? m_string : std::string(fallback);
}

// Avoids the copy AsString makes. The reference points into this value, or to a shared empty
// string for other types, so it must not outlive the value or a change to it.
const std::string& Value::StringRef() const {
    static const std::string kEmpty;
    return m_type == Type::String ? m_string : kEmpty;
}

// m_keys[i] names m_items[i], and the two must stay the same length. The search is linear and runs
// from the back, so the later entry wins if a key is present twice. The pointer refers to this
// object's own storage and should not be kept across changes to it.
const Value* Value::Find(std::string_view key) const {
    if (m_type != Type::Object) {
        return nullptr;
    }
    for (std::size_t i = m_keys.size(); i-- > 0;) {
        if (m_keys[i] == key) {
            return &m_items[i];
        }
    }
    return nullptr;
}

bool Value::Has(std::string_view key) const {
    return Find(key) != nullptr;
}

// Returning the shared null lets lookups be chained: Get("a").Get("b").AsInt(5) gives 5 when
// either key is absent. A missing key and a member that is null look alike here; Has tells them
// apart.
const Value& Value::Get(std::string_view key) const {
    const Value* v = Find(key);
    return v ? *v : NullValue();
}

// This and the getters below use the fallback both for a missing key and for a member of the wrong
// type.
std::string Value::GetString(std::string_view key, std::string_view fallback) const {
    return Get(key).AsString(fallback);
}
std::int32_t Value::GetInt(std::string_view key, std::int32_t fallback) const {
    return Get(key).AsInt(fallback);
}
std::int64_t Value::GetInt64(std::string_view key, std::int64_t fallback) const {
    return Get(key).AsInt64(fallback);
}
double Value::GetDouble(std::string_view key, double fallback) const {
    return Get(key).AsDouble(fallback);
}
bool Value::GetBool(std::string_view key, bool fallback) const {
    return Get(key).AsBool(fallback);
}

const Value& Value::At(std::size_t index) const {
    return (m_type == Type::Array && index < m_items.size()) ? m_items[index] : NullValue();
}

// A value of any other type is first turned into an empty object, losing what it held. Since
// `value` is taken by value, passing a copy of this very object is fine: the copy is made before
// anything changes.
Value& Value::Set(std::string_view key, Value value) {
    if (m_type != Type::Object) {
        *this = MakeObject();
    }
    for (std::size_t i = m_keys.size(); i-- > 0;) {
        if (m_keys[i] == key) {
            // Replacing in place keeps the key's original position, and with it the order in which
            // Dump writes the members.
            m_items[i] = std::move(value);
            return *this;
        }
    }
    m_keys.emplace_back(key);
    m_items.push_back(std::move(value));
    return *this;
}

// Like Set, discards the former content when this is not yet an array; a null value can therefore
// be filled directly.
Value& Value::Push(Value value) {
    if (m_type != Type::Array) {
        *this = MakeArray();
    }
    m_items.push_back(std::move(value));
    return *this;
}

std::string Value::Dump() const {
    std::string out;
    DumpTo(out);
    return out;
}

// Appends to `out` without clearing it, so nested values share one buffer. The text is compact,
// members keep their stored order, and the recursion goes as deep as the values are nested.
void Value::DumpTo(std::string& out) const {
    switch (m_type) {
        case Type::Null:
            out += "null";
            break;
        case Type::Bool:
            out += m_bool ? "true" : "false";
            break;
        case Type::Number:
            if (m_isInteger) {
                WriteInt(out, m_int);
            } else {
                WriteFloating(out, m_double);
            }
            break;
        case Type::String:
            WriteString(out, m_string);
            break;
        case Type::Array:
            out += '[';
            for (std::size_t i = 0; i < m_items.size(); ++i) {
                if (i) {
                    out += ',';
                }
                m_items[i].DumpTo(out);
            }
            out += ']';
            break;
        case Type::Object:
            out += '{';
            for (std::size_t i = 0; i < m_items.size(); ++i) {
                if (i) {
                    out += ',';
                }
                WriteString(out, m_keys[i]);
                out += ':';
                m_items[i].DumpTo(out);
            }
            out += '}';
            break;
    }
}

bool Value::operator==(const Value& other) const {
    if (m_type != other.m_type) {
        return false;
    }
    switch (m_type) {
        case Type::Null:
            return true;
        case Type::Bool:
            return m_bool == other.m_bool;
        case Type::Number: {
            // Two integers are compared exactly, since large neighbours such as 2^53 and 2^53 + 1
            // become equal as doubles. A mixed pair is compared as doubles, so 1 equals 1.0.
            if (m_isInteger && other.m_isInteger) {
                return m_int == other.m_int;
            }
            const double a = AsDouble(), b = other.AsDouble();
            return a == b || (std::isnan(a) && std::isnan(b));  // reflexive also for NaN
        }
        case Type::String:
            return m_string == other.m_string;
        case Type::Array:
            return m_items == other.m_items;
        case Type::Object:
            // Member order does not matter: the counts must agree and each key here must be found
            // on the other side with an equal value. Arrays, in contrast, compare position by
            // position.
            if (m_items.size() != other.m_items.size()) {
                return false;
            }
            for (std::size_t i = 0; i < m_keys.size(); ++i) {
                const Value* theirs = other.Find(m_keys[i]);
                if (!theirs || !(m_items[i] == *theirs)) {
                    return false;
                }
            }
            return true;
    }
    return false;
}

namespace Detail {
Result<void> ParseValue(Source text, Value& out) {
    return ActiveReader().parse(text, out);
}
}  // namespace Detail

Document Document::Parse(std::string_view text) {
    return FromSource(Detail::SourceOf(text));
}

// Does not throw on bad JSON: the reader's error is stored in the document, next to the root it
// was filling.
Document Document::FromSource(Detail::Source text) {
    Document doc;
    Result<void> result = Detail::ParseValue(text, doc.m_root);
    if (!result) {
        doc.m_error = result.Error();
    }
    return doc;
}

// ---- Records.

namespace Detail {

// Chooses the reader on the first call and keeps it for the life of the process. Parsing, filling
// records and the reported name go through this choice, so they agree on one kernel.
const ReaderKernel& ActiveReader() {
    static const ReaderKernel& kernel = []() -> const ReaderKernel& {
        // simdjson has weighed the CPU (and SIMDJSON_FORCE_IMPLEMENTATION) for its own
        // first stage; the walk follows that choice. CPUs with AVX-512 run the AVX2 walk.
        const std::string_view chosen = ActiveImplementationName();
        // HaswellReader() may return null, in which case the fallback is used even though the CPU
        // matched. Any other implementation name also leads to the fallback.
        const ReaderKernel* avx2 = (chosen == "icelake" || chosen == "haswell") ? HaswellReader() : nullptr;
        return avx2 ? *avx2 : FallbackReader();
    }();
    return kernel;
}

std::string_view ReaderKernelName() {
    return ActiveReader().name;
}

Result<void> ParseInto(Source text, const TypeDesc& type, void* target) {
    return ActiveReader().parseInto(text, type, target);
}

// Fills a record from an already parsed Value, where ParseInto starts from text. In both, `target`
// must point to an object of the type that `type` describes, because a void pointer carries no
// type to check.
Result<void> FillFromValue(const Value& value, const TypeDesc& type, void* target) {
    return ActiveReader().fillFromValue(value, type, target);
}

// Writes a C++ object straight from its type description, without building a Value tree first. The
// casts trust `type.kind`, so `source` must really point to that type. Records and arrays recurse
// with the address of each member or element.
void Write(std::string& out, const TypeDesc& type, const void* source) {
    switch (type.kind) {
        case Kind::Bool:
            out += *static_cast<const bool*>(source) ? "true" : "false";
            break;
        case Kind::Int32:
            WriteInt(out, *static_cast<const std::int32_t*>(source));
            break;
        case Kind::Int64:
            WriteInt(out, *static_cast<const std::int64_t*>(source));
            break;
        case Kind::Float:
            // Passes the float on unwidened so that its own shortest text is written.
            WriteFloating(out, *static_cast<const float*>(source));
            break;
        case Kind::Double:
            WriteFloating(out, *static_cast<const double*>(source));
            break;
        case Kind::String:
            WriteString(out, *static_cast<const std::string*>(source));
            break;
        case Kind::Untyped:
            // The field still appears in the output, with its name and a null.
            out += "null";
            break;
        case Kind::Raw:
            static_cast<const Value*>(source)->DumpTo(out);
            break;
        case Kind::Record: {
            const RecordInfo& info = type.record();
            out += '{';
            for (std::size_t i = 0; i < info.count; ++i) {
                if (i) {
                    out += ',';
                }
                const FieldInfo& field = info.fields[i];
                WriteString(out, field.name);
                out += ':';
                // The accessor only computes the member's address; nothing is modified.
                Write(out, *field.type, field.access(const_cast<void*>(source)));
            }
            out += '}';
            break;
        }
        case Kind::Array: {
            const TypeDesc& element = type.element();
            const std::size_t n = type.size(source);
            out += '[';
            for (std::size_t i = 0; i < n; ++i) {
                if (i) {
                    out += ',';
                }
                Write(out, element, type.at(source, i));
            }
            out += ']';
            break;
        }
    }
}

// The counterpart of Write that yields a tree which can be inspected or changed. It copies what it
// reads, so the result does not depend on `source` afterwards.
Value ToValue(const TypeDesc& type, const void* source) {
    switch (type.kind) {
        case Kind::Bool:
            return Value(*static_cast<const bool*>(source));
        case Kind::Int32:
            return Value(*static_cast<const std::int32_t*>(source));
        case Kind::Int64:
            return Value(static_cast<long>(*static_cast<const std::int64_t*>(source)));
        case Kind::Float:
            // Goes through the shortest decimal text, so 0.1f is stored as 0.1 and is dumped that
            // way.
            return Value(FloatAsDouble(*static_cast<const float*>(source)));
        case Kind::Double:
            return Value(*static_cast<const double*>(source));
        case Kind::String:
            return Value(*static_cast<const std::string*>(source));
        case Kind::Untyped:
            return Value();
        case Kind::Raw:
            return *static_cast<const Value*>(source);
        case Kind::Record: {
            const RecordInfo& info = type.record();
            Value obj = Value::MakeObject();
            for (std::size_t i = 0; i < info.count; ++i) {
                const FieldInfo& field = info.fields[i];
                // Set replaces an existing key, so if two fields shared a name the later one would
                // remain, while Write would output both.
                obj.Set(field.name, ToValue(*field.type, field.access(const_cast<void*>(source))));
            }
            return obj;
        }
        case Kind::Array: {
            Value arr = Value::MakeArray();
            const std::size_t n = type.size(source);
            for (std::size_t i = 0; i < n; ++i) {
                arr.Push(ToValue(type.element(), type.at(source, i)));
            }
            return arr;
        }
    }
    // Reached only if `kind` holds none of the listed values; the result is then null.
    return Value();
}

}  // namespace Detail
}  // namespace Expo::Platform::Json
