// JSON records, documents and writing.
//
// Records are plain structs whose fields map to object keys of exactly the same
// name and case. Declare the field list once, after the struct and in the same
// namespace:
//
//     struct TokenData {
//         std::string access_token;
//         std::int32_t expires_in = 0;
//     };
//     EXPO_RECORD(TokenData, access_token, expires_in)
//
// Reading rules (Json::FromJson):
//   - a missing key keeps the field's default; a key without a field is ignored;
//   - a value of the wrong type keeps the default: a number for a string field
//     keeps "", a string for a number keeps 0, null keeps the default for every
//     field type except Json::Value;
//   - an integer field takes integral numbers only (3 and 3.0, not 3.5); a
//     number outside the field's range (int32 or int64) keeps the default;
//   - float/double fields take any number in their range: one that would round
//     to infinity in the field (1e39 for a float) keeps the default; -0 and -0.0
//     keep their sign;
//   - a nested record takes an object; a vector takes an array, and each
//     element starts as a default element and is filled when its type fits
//     (so [1, "x", 3] into vector<int> gives {1, 0, 3});
//   - a Json::Untyped field is never filled; a Json::Value field takes any value;
//   - a repeated key: the later value replaces the earlier one entirely (the
//     field starts again from its default, so a nested record keeps nothing of
//     the earlier object), the same result as reading the text into a Value
//     and mapping that with FromValue;
//   - the top-level value must be an object for a record (an array for a
//     vector); invalid JSON anywhere in the text (also inside values no field
//     takes), nesting deeper than 512 levels, a number beyond double's range, or
//     a wrong top-level value is a failed Result and leaves the output
//     untouched. Nothing throws across this interface.
//
// Writing (Json::ToJson) emits every field in declaration order, compact (no
// whitespace), with the field names as keys. Strings are escaped as JSON needs
// ('"', '\\' and control characters); non-ASCII UTF-8 is written unchanged;
// bytes that are not valid UTF-8 are written as U+FFFD. A Json::Untyped field is
// written as null; floats use the shortest text that reads back to the same
// value; NaN and infinities are written as null.
//
// Supported field types: bool, std::int32_t, std::int64_t, float, double,
// std::string, records, std::vector of any of these, Json::Untyped, Json::Value.
//
// Documents (Json::Value, Json::Document) read JSON of any shape with safe
// defaults; Json::Value is also the builder for ad-hoc objects:
//     Json::Value::MakeObject().Set("action", "send").Set("id", 7).Dump()
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace Expo::Platform::Json {

// A field declared without a type: never filled by reading, written as null.
struct Untyped {};

enum class Type { Null, Bool, Number, String, Array, Object };

namespace Detail {
struct ValueAccess;
}

// A JSON value of any shape: a document node, a raw payload field, or a builder.
// Objects keep their keys in insertion order.
class Value {
public:
    // Implicit on purpose, so builders read like the JSON they make.
    Value() = default;        // null
    Value(std::nullptr_t) {}  // null
    Value(bool b) : m_type(Type::Bool), m_bool(b) {}
    Value(int i) : Value(static_cast<std::int64_t>(i)) {}
    Value(long i) : m_type(Type::Number), m_isInteger(true), m_int(i), m_double(static_cast<double>(i)) {}
    Value(long long i) : Value(static_cast<long>(i)) {}
    Value(unsigned i) : Value(static_cast<std::int64_t>(i)) {}
    Value(unsigned long u);  // beyond int64 it is kept as a double
    Value(unsigned long long u) : Value(static_cast<unsigned long>(u)) {}
    Value(double d) : m_type(Type::Number), m_double(d) {}
    Value(float f);  // kept as the double its shortest text denotes
    Value(const char* s) : m_type(Type::String), m_string(s ? s : "") {}  // a null pointer is ""

    Value(std::string_view s) : m_type(Type::String), m_string(s) {}
    Value(std::string s) : m_type(Type::String), m_string(std::move(s)) {}

    static Value MakeObject();  // An empty object.
    static Value MakeArray();   // An empty array.

    Type GetType() const { return m_type; }               // The kind of value.
    bool IsNull() const { return m_type == Type::Null; }  // null (also a missing key's value).
    bool IsBool() const { return m_type == Type::Bool; }
    bool IsNumber() const { return m_type == Type::Number; }
    bool IsInteger() const;  // A number with an integral value that fits int64.
    bool IsString() const { return m_type == Type::String; }
    bool IsArray() const { return m_type == Type::Array; }
    bool IsObject() const { return m_type == Type::Object; }

    bool AsBool(bool fallback = false) const;               // The bool, or fallback.
    std::int64_t AsInt64(std::int64_t fallback = 0) const;  // An integral number in range, or fallback.
    std::int32_t AsInt(std::int32_t fallback = 0) const;    // An integral number in int32 range, or fallback.
    double AsDouble(double fallback = 0.0) const;           // Any number, or fallback.
    std::string AsString(std::string_view fallback = {}) const;  // The string, or fallback (no conversion).
    const std::string& StringRef() const;                        // The string, or "" when not a string.

    // Objects. On anything but an object these find nothing. A key repeated in
    // parsed text keeps the later value in the place of the first, as Set does.
    bool Has(std::string_view key) const;           // The key exists (even with null).
    const Value* Find(std::string_view key) const;  // The member, or nullptr.
    const Value& Get(std::string_view key) const;   // The member, or a null value.
    const Value& operator[](std::string_view key) const { return Get(key); }
    std::string GetString(std::string_view key,
                          std::string_view fallback = {}) const;                 // Member string or fallback.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;  // Member int32 or fallback.
    std::int64_t GetInt64(std::string_view key,
                          std::int64_t fallback = 0) const;               // Member int64 or fallback.
    double GetDouble(std::string_view key, double fallback = 0.0) const;  // Member number or fallback.
    bool GetBool(std::string_view key, bool fallback = false) const;      // Member bool or fallback.
    const std::vector<std::string>& Keys() const { return m_keys; }       // Object keys in order.

    // Arrays (and object values, in key order).
    std::size_t Size() const { return m_items.size(); }  // Elements or members; 0 for scalars.
    const Value& At(std::size_t index) const;            // The element, or a null value.
    const Value& operator[](std::size_t index) const { return At(index); }
    const std::vector<Value>& Items() const { return m_items; }  // Elements (or member values).

    // Building. Set turns a non-object into an empty object first; Push does the same for arrays.
    Value& Set(std::string_view key, Value value);  // Adds or replaces a member; returns *this.
    Value& Push(Value value);                       // Appends an element; returns *this.

    std::string Dump() const;                   // Compact JSON text.
    void DumpTo(std::string& out) const;        // Appends compact JSON text.
    bool operator==(const Value& other) const;  // Deep equality; key order matters not; NaN equals NaN.

private:
    friend struct Detail::ValueAccess;

    Type m_type = Type::Null;
    bool m_bool = false;
    bool m_isInteger = false;  // the number was written without fraction and fits int64
    std::int64_t m_int = 0;
    double m_double = 0.0;
    std::string m_string;
    std::vector<std::string> m_keys;  // objects: keys parallel to m_items
    std::vector<Value> m_items;       // arrays: elements; objects: member values
};

// Text held in a std::string with this many bytes of spare capacity past its
// end is read where it stands; other text is first copied into a padded buffer.
inline constexpr std::size_t kReadPadding = 64;

namespace Detail {
// Text to read, and how many bytes past its end may be read (never written).
struct Source {
    std::string_view text;
    std::size_t room = 0;
};
inline Source SourceOf(std::string_view text) {
    return {text, 0};
}
inline Source SourceOf(const std::string& text) {
    return {text, text.capacity() - text.size()};
}
template <class S>
concept IsStdString = std::same_as<S, std::string>;
Result<void> ParseValue(Source text, Value& out);
}  // namespace Detail

// Parses text of any shape into out; on failure out is untouched.
inline Result<void> Parse(std::string_view text, Value& out) {
    return Detail::ParseValue(Detail::SourceOf(text), out);
}
template <Detail::IsStdString S>
Result<void> Parse(const S& text, Value& out) {
    return Detail::ParseValue(Detail::SourceOf(text), out);
}

// A parsed document: the root plus the parse outcome. A failed parse leaves a
// null root, so every getter answers with its fallback.
class Document {
public:
    static Document Parse(std::string_view text);  // Never throws; check Ok().
    template <Detail::IsStdString S>
    static Document Parse(const S& text) {
        return FromSource(Detail::SourceOf(text));
    }

    bool Ok() const { return m_error.empty(); }                       // The text was valid JSON.
    const std::string& Error() const { return m_error; }              // Why parsing failed; empty when Ok().
    const Value& Root() const { return m_root; }                      // The root value.
    bool Has(std::string_view key) const { return m_root.Has(key); }  // Root object has the key.
    const Value& Get(std::string_view key) const { return m_root.Get(key); }  // Root member or null.
    std::string GetString(std::string_view key, std::string_view fallback = {}) const {
        return m_root.GetString(key, fallback);
    }  // Root member string or fallback.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const {
        return m_root.GetInt(key, fallback);
    }  // Root member int32 or fallback.

private:
    static Document FromSource(Detail::Source text);

    Value m_root;
    std::string m_error;
};

// ---- Record machinery. Not for direct use: go through EXPO_RECORD and the functions below.
namespace Detail {

enum class Kind : std::uint8_t { Bool, Int32, Int64, Float, Double, String, Untyped, Raw, Record, Array };

struct RecordInfo;

struct TypeDesc {
    Kind kind;
    const RecordInfo& (*record)();  // Record: its field table
    const TypeDesc& (*element)();   // Array: the element type
    std::size_t (*size)(const void* vec);
    void (*clear)(void* vec);
    void* (*append)(void* vec);  // appends a default element and returns it
    const void* (*at)(const void* vec, std::size_t i);
    void (*reserve)(void* vec, std::size_t count) = nullptr;
    std::size_t elementBytes = 0;  // Array: sizeof one element
};

// A name of up to 15 bytes followed by the closing quote, as the text holds a key
// of that name: two little-endian words and the masks of the bytes that count, so
// that a reader compares a key with two loads. All zero for longer names.
struct PackedName {
    std::uint64_t word[2] = {};
    std::uint64_t mask[2] = {};
};

constexpr PackedName PackName(std::string_view name) {
    PackedName packed;
    if (name.size() >= 16) {
        return packed;
    }
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(i < name.size() ? name[i] : '"');
        packed.word[i / 8] |= std::uint64_t{byte} << (8 * (i % 8));
        packed.mask[i / 8] |= std::uint64_t{0xff} << (8 * (i % 8));
    }
    return packed;
}

struct FieldInfo {
    std::string_view name;
    const TypeDesc* type;
    void* (*access)(void* record);
    void (*reset)(void* record);  // gives the field its default again (for a repeated key)
    PackedName packed;
};

struct RecordInfo {
    std::string_view name;
    const FieldInfo* fields;
    std::size_t count;
};

template <class T>
concept IsRecord = requires {
    ExpoRecordInfo(static_cast<const T*>(nullptr));
};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};

template <class T>
const TypeDesc& TypeOf();

template <class T>
const RecordInfo& RecordOf() {
    return ExpoRecordInfo(static_cast<const T*>(nullptr));
}

template <class V>
std::size_t VecSize(const void* v) {
    return static_cast<const V*>(v)->size();
}
template <class V>
void VecClear(void* v) {
    static_cast<V*>(v)->clear();
}
template <class V>
void* VecAppend(void* v) {
    return &static_cast<V*>(v)->emplace_back();
}
template <class V>
void VecReserve(void* v, std::size_t count) {
    static_cast<V*>(v)->reserve(count);
}
template <class V>
const void* VecAt(const void* v, std::size_t i) {
    return &(*static_cast<const V*>(v))[i];
}

template <class T>
constexpr TypeDesc MakeTypeDesc() {
    if constexpr (std::is_same_v<T, bool>) {
        return {Kind::Bool, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return {Kind::Int32, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return {Kind::Int64, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    } else if constexpr (std::is_same_v<T, float>) {
        return {Kind::Float, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    } else if constexpr (std::is_same_v<T, double>) {
        return {Kind::Double, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {Kind::String, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    } else if constexpr (std::is_same_v<T, Untyped>) {
        return {Kind::Untyped, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    } else if constexpr (std::is_same_v<T, Value>) {
        return {Kind::Raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    } else if constexpr (IsVector<T>::value) {
        static_assert(!std::is_same_v<typename IsVector<T>::Element, bool>,
                      "std::vector<bool> is not supported in records; use std::vector<std::int32_t>");
        return {Kind::Array,   nullptr,  &TypeOf<typename IsVector<T>::Element>, &VecSize<T>, &VecClear<T>,
                &VecAppend<T>, &VecAt<T>, &VecReserve<T>, sizeof(typename IsVector<T>::Element)};
    } else if constexpr (IsRecord<T>) {
        return {Kind::Record, &RecordOf<T>, nullptr, nullptr, nullptr, nullptr, nullptr};
    } else {
        static_assert(
            sizeof(T) == 0,
            "unsupported record field type: use bool, int32/int64, float/double, std::string, a record "
            "(EXPO_RECORD), std::vector, Json::Untyped or Json::Value");
        return {};
    }
}

template <class T>
inline constexpr TypeDesc kTypeDesc = MakeTypeDesc<T>();

template <class T>
const TypeDesc& TypeOf() {
    return kTypeDesc<T>;
}

template <class T, auto Member>
void* AccessField(void* record) {
    return &(static_cast<T*>(record)->*Member);
}

template <class T, auto Member>
void ResetField(void* record) {
    static_cast<T*>(record)->*Member = T().*Member;  // the default the record declares, not the type's
}

template <class T, auto Member>
constexpr FieldInfo Field(std::string_view name) {
    using M = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
    return FieldInfo{name, &kTypeDesc<M>, &AccessField<T, Member>, &ResetField<T, Member>, PackName(name)};
}

Result<void> ParseInto(Source text, const TypeDesc& type, void* target);
std::string_view ReaderKernelName();  // The reader built for the CPU in use: "haswell" or "fallback".
Result<void> FillFromValue(const Value& value, const TypeDesc& type, void* target);
void Write(std::string& out, const TypeDesc& type, const void* source);
Value ToValue(const TypeDesc& type, const void* source);

template <class T>
Result<void> FromSource(Source text, T& out) {
    T parsed = T();  // not T{}: GCC 12 warns falsely on aggregate-initialised nested strings
    Result<void> result = ParseInto(text, TypeOf<T>(), &parsed);
    if (result) {
        out = std::move(parsed);
    }
    return result;
}
}  // namespace Detail

// Reads text into out by the rules at the top of this file; on failure out is untouched.
template <class T>
Result<void> FromJson(std::string_view text, T& out) {
    return Detail::FromSource(Detail::SourceOf(text), out);
}
template <Detail::IsStdString S, class T>
Result<void> FromJson(const S& text, T& out) {
    return Detail::FromSource(Detail::SourceOf(text), out);
}

// Maps an already parsed value (for example a raw `data` payload) by the same rules.
template <class T>
Result<void> FromValue(const Value& value, T& out) {
    T parsed = T();  // not T{}: GCC 12 warns falsely on aggregate-initialised nested strings
    Result<void> result = Detail::FillFromValue(value, Detail::TypeOf<T>(), &parsed);
    if (result) {
        out = std::move(parsed);
    }
    return result;
}

// Compact JSON of a record (or vector, or field value): every field, in declaration order.
template <class T>
std::string ToJson(const T& value) {
    std::string out;
    Detail::Write(out, Detail::TypeOf<T>(), &value);
    return out;
}

// The same as a Value, to embed a record in an ad-hoc object.
template <class T>
Value ToValue(const T& value) {
    return Detail::ToValue(Detail::TypeOf<T>(), &value);
}

}  // namespace Expo::Platform::Json

// ---- The record macro: EXPO_RECORD(Type, field1, field2, ...), after the struct, same namespace.
#define EXPO_JSON_PARENS ()
#define EXPO_JSON_EXPAND(...) \
    EXPO_JSON_EXPAND4(EXPO_JSON_EXPAND4(EXPO_JSON_EXPAND4(EXPO_JSON_EXPAND4(__VA_ARGS__))))
#define EXPO_JSON_EXPAND4(...) \
    EXPO_JSON_EXPAND3(EXPO_JSON_EXPAND3(EXPO_JSON_EXPAND3(EXPO_JSON_EXPAND3(__VA_ARGS__))))
#define EXPO_JSON_EXPAND3(...) \
    EXPO_JSON_EXPAND2(EXPO_JSON_EXPAND2(EXPO_JSON_EXPAND2(EXPO_JSON_EXPAND2(__VA_ARGS__))))
#define EXPO_JSON_EXPAND2(...) \
    EXPO_JSON_EXPAND1(EXPO_JSON_EXPAND1(EXPO_JSON_EXPAND1(EXPO_JSON_EXPAND1(__VA_ARGS__))))
#define EXPO_JSON_EXPAND1(...) __VA_ARGS__
#define EXPO_JSON_FOR_EACH(macro, Type, ...) \
    __VA_OPT__(EXPO_JSON_EXPAND(EXPO_JSON_FOR_EACH_HELPER(macro, Type, __VA_ARGS__)))
#define EXPO_JSON_FOR_EACH_HELPER(macro, Type, first, ...) \
    macro(Type, first) __VA_OPT__(EXPO_JSON_FOR_EACH_AGAIN EXPO_JSON_PARENS(macro, Type, __VA_ARGS__))
#define EXPO_JSON_FOR_EACH_AGAIN() EXPO_JSON_FOR_EACH_HELPER
#define EXPO_JSON_FIELD(Type, name) ::Expo::Platform::Json::Detail::Field<Type, &Type::name>(#name),

#define EXPO_RECORD(Type, ...)                                                                              \
    [[maybe_unused]] inline const ::Expo::Platform::Json::Detail::RecordInfo& ExpoRecordInfo(const Type*) { \
        static constexpr ::Expo::Platform::Json::Detail::FieldInfo kFields[] = {EXPO_JSON_FOR_EACH(         \
            EXPO_JSON_FIELD, Type, __VA_ARGS__)::Expo::Platform::Json::Detail::FieldInfo{}};                \
        static constexpr ::Expo::Platform::Json::Detail::RecordInfo kInfo{#Type, kFields,                   \
                                                                          std::size(kFields) - 1};          \
        return kInfo;                                                                                       \
    }
