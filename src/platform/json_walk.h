// The walk that reads JSON text into records and Value trees, and maps trees
// onto records, with the rules written at the top of json.h. Not a header to
// share: each json_kernel_*.cpp includes it once, after simdjson.h, and so builds
// it for the kernel that file is compiled for. Everything here has internal
// linkage, so each kernel keeps its own copy.
//
// On-Demand checks only what is read, so every value is read, also those that no
// field takes: invalid JSON anywhere in the text is reported.
#pragma once

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "platform/json_reader.h"

namespace Expo::Platform::Json {
namespace {

namespace od = simdjson::ondemand;
using Detail::FieldInfo;
using Detail::Kind;
using Detail::RecordInfo;
using Detail::Source;
using Detail::TypeDesc;

using Detail::IntegralFromDouble;
using Detail::ValueAccess;

// Deeper input is refused: trees this deep only come from hostile or broken
// peers, and the walk (and tearing a tree down) is recursive.
constexpr int kMaxDepth = 512;

// Texts up to this size keep the thread's parser and buffer for the next call;
// a larger one gets its own, so a rare big body does not pin its memory.
constexpr std::size_t kKeepBuffersUpTo = 8 * 1024 * 1024;

// A float field refuses what would round to infinity: FLT_MAX plus half an ulp.
constexpr double kFloatLimit = 0x1.ffffffp+127;

std::string DepthRefusal() {
    return "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
}

// ---- What a walk over text or over a Value tree reads.

struct Scalar {
    enum class Tag { Null, Bool, Int, Uint, Double, String } tag = Tag::Null;
    bool b = false;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0.0;
    std::string_view s;
};

// The state of one walk: why it stopped, and for text where the reader stood.
struct Walk {
    std::string error;
    od::document* doc = nullptr;
    const char* base = nullptr;
    const char* end = nullptr;  // of the text

    // Where the reader stands in the text; nullptr past its end or off a walk over text.
    const char* Location() const {
        const char* at = nullptr;
        return doc && doc->current_location().get(at) == simdjson::SUCCESS ? at : nullptr;
    }

    bool Refuse(std::string why) {
        if (error.empty()) {
            error = std::move(why);
        }
        return false;
    }
    bool Fail(simdjson::error_code code) {
        if (code == simdjson::DEPTH_ERROR) {
            return Refuse(DepthRefusal());
        }
        // The offending token is left out on purpose: bodies may carry tokens.
        if (const char* at = Location()) {
            return Refuse("invalid JSON near byte " + std::to_string(at - base));
        }
        return Refuse("invalid JSON");
    }
};

// Whether a string read in the parser's buffer holds an escape. The buffer is
// padded past the text, so a string inside it can be read 32 bytes at a time.
[[gnu::always_inline]] inline bool HasBackslash(std::string_view s) {
#if defined(__AVX2__)
    const __m256i backslash = _mm256_set1_epi8('\\');
    std::size_t i = 0;
    for (; i < s.size(); i += 32) {
        const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data() + i));
        std::uint32_t hits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, backslash)));
        if (s.size() - i < 32) {
            hits &= (std::uint32_t{1} << (s.size() - i)) - 1;
        }
        if (hits) {
            return true;
        }
    }
    return false;
#else
    return s.find('\\') != std::string_view::npos;
#endif
}

// Into a field that is still empty, a new string moved in is quicker than assign(),
// which allows for the text overlapping the string.
[[gnu::always_inline]] inline void AssignText(std::string& field, std::string_view text) {
    if (field.empty()) {
        field = std::string(text);
    } else {
        field.assign(text);
    }
}

// Integers beyond 64 bits are valid JSON; like other readers we keep them as a double.
bool BigInteger(std::string_view token, double& out) {
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\r' || token.back() == '\n')) {
        token.remove_suffix(1);
    }
    std::string_view digits = token.starts_with('-') ? token.substr(1) : token;
    if (digits.size() < 2 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
    return ec == std::errc() && end == token.data() + token.size() && std::isfinite(out);
}

// A member's key in the text, read no further than needed: most keys are the
// field name expected next and are compared where they stand.
class TextKey {
public:
    TextKey(od::field& field, Walk& walk) : m_field(field), m_walk(walk) {}

    // The key is exactly the field's name, which holds no quote or backslash.
    bool Is(const FieldInfo& field) const {
        const char* raw = m_field.key().raw();
        const std::string_view name = field.name;
        if constexpr (std::endian::native == std::endian::little) {
            if (field.packed.mask[0] != 0) {
                // Sixteen bytes from the key always lie within the text and its padding.
                std::uint64_t words[2];
                std::memcpy(words, raw, sizeof words);
                return (((words[0] ^ field.packed.word[0]) & field.packed.mask[0]) |
                        ((words[1] ^ field.packed.word[1]) & field.packed.mask[1])) == 0;
            }
        }
        if (name.size() < simdjson::SIMDJSON_PADDING) {
            // The quote first, so a key of another length costs one read; both reads
            // stay within the padding past the text even for a shorter key.
            return raw[name.size()] == '"' && std::memcmp(raw, name.data(), name.size()) == 0;
        }
        for (std::size_t i = 0; i < name.size(); ++i) {  // stops at the key's closing quote
            if (raw[i] != name[i]) {
                return false;
            }
        }
        return raw[name.size()] == '"';
    }

    // The key as text; escapes are resolved (and checked) only when there are any.
    bool View(std::string_view& out) {
        const char* raw = m_field.key().raw();
        const char* end = raw;
        while (*end != '"' && *end != '\\') {  // the parser has checked the closing quote
            ++end;
        }
        if (*end == '"') {
            out = std::string_view(raw, static_cast<std::size_t>(end - raw));
            return true;
        }
        if (auto e = m_field.unescaped_key().get(out)) {
            return m_walk.Fail(e);
        }
        return true;
    }

private:
    od::field& m_field;
    Walk& m_walk;
};

// A value in the text. V is od::value, or od::document& for the top level.
template <class V>
class TextNode {
public:
    static constexpr bool kTree = false;

    TextNode(V v, Walk& walk) : m_v(std::forward<V>(v)), m_walk(walk) {}

    bool Refuse(std::string why) { return m_walk.Refuse(std::move(why)); }
    const Walk& State() const { return m_walk; }

    bool Kind(Type& out) {
        od::json_type type{};
        if (auto e = m_v.type().get(type)) {
            return m_walk.Fail(e);
        }
        switch (type) {
            case od::json_type::array:
                out = Type::Array;
                break;
            case od::json_type::object:
                out = Type::Object;
                break;
            case od::json_type::number:
                out = Type::Number;
                break;
            case od::json_type::string:
                out = Type::String;
                break;
            case od::json_type::boolean:
                out = Type::Bool;
                break;
            case od::json_type::null:
                out = Type::Null;
                break;
        }
        return true;
    }

    // Reads a scalar of the given kind; containers are not read here.
    bool Read(Type type, Scalar& out) {
        simdjson::error_code e = simdjson::SUCCESS;
        switch (type) {
            case Type::Null: {
                bool isNull = false;
                e = m_v.is_null().get(isNull);
                if (!e && !isNull) {
                    e = simdjson::N_ATOM_ERROR;  // "nul", "nullx"
                }
                out.tag = Scalar::Tag::Null;
                break;
            }
            case Type::Bool:
                e = m_v.get_bool().get(out.b);
                out.tag = Scalar::Tag::Bool;
                break;
            case Type::String:
                out.tag = Scalar::Tag::String;
                if (!InPlace(out.s)) {
                    e = m_v.get_string().get(out.s);
                }
                break;
            case Type::Number:
                return ReadNumber(out);
            case Type::Array:
            case Type::Object:
                break;
        }
        return e ? m_walk.Fail(e) : true;
    }

    // The common case straight into the field, without the Scalar in between: a
    // string into a string, a bool into a bool, an integer into an integer field,
    // any number into a float or double. filled stays false for every other pair
    // (and for numbers the direct reading refuses), which then take the general
    // path with nothing consumed: simdjson moves past a scalar only once it has
    // read it. False on invalid text.
    [[gnu::always_inline]] bool FillDirect(Detail::Kind kind, void* target, bool& filled) {
        filled = true;
        if (kind == Detail::Kind::String) {
            std::string_view text;
            if (!InPlace(text)) {
                if (!StartsString()) {
                    filled = false;
                    return true;
                }
                if (auto e = m_v.get_string().get(text)) {
                    return m_walk.Fail(e);
                }
            }
            AssignText(*static_cast<std::string*>(target), text);
            return true;
        }
        if (kind == Detail::Kind::Bool) {
            if (m_v.get_bool().get(*static_cast<bool*>(target)) == simdjson::SUCCESS) {
                return true;
            }
            filled = false;  // not a bool, or a broken one the general path reports
            return true;
        }
        {
            std::int64_t i = 0;
            double d = 0.0;
            switch (kind) {
                case Detail::Kind::Int32:
                    if (m_v.get_int64().get(i) == simdjson::SUCCESS) {
                        if (i >= std::numeric_limits<std::int32_t>::min() &&
                            i <= std::numeric_limits<std::int32_t>::max()) {
                            *static_cast<std::int32_t*>(target) = static_cast<std::int32_t>(i);
                        }
                        return true;
                    }
                    break;
                case Detail::Kind::Int64:
                    if (m_v.get_int64().get(i) == simdjson::SUCCESS) {
                        *static_cast<std::int64_t*>(target) = i;
                        return true;
                    }
                    break;
                case Detail::Kind::Double:
                    if (m_v.get_double().get(d) == simdjson::SUCCESS) {
                        *static_cast<double*>(target) = d;
                        return true;
                    }
                    break;
                case Detail::Kind::Float:
                    if (m_v.get_double().get(d) == simdjson::SUCCESS) {
                        if (std::fabs(d) < kFloatLimit) {
                            *static_cast<float*>(target) = static_cast<float>(d);
                        }
                        return true;
                    }
                    break;
                default:
                    break;
            }
        }
        filled = false;
        return true;
    }

    template <class F>  // f(TextKey& key, TextNode<od::value&>& member) -> bool
    bool Members(int depth, F&& f) {
        if (depth > kMaxDepth) {
            return m_walk.Refuse(DepthRefusal());
        }
        od::object object;
        if (auto e = m_v.get_object().get(object)) {
            return m_walk.Fail(e);
        }
        for (auto member : object) {
            // Used where it stands: moving it out costs a store-forwarding stall per member.
            if (auto e = member.error()) {
                return m_walk.Fail(e);
            }
            od::field& field = member.value_unsafe();
            TextKey key(field, m_walk);
            TextNode<od::value&> child(field.value(), m_walk);
            if (!f(key, child)) {
                return false;
            }
        }
        return true;
    }

    template <class F>  // f(TextNode<od::value&>& element) -> bool
    bool Elements(int depth, F&& f) {
        if (depth > kMaxDepth) {
            return m_walk.Refuse(DepthRefusal());
        }
        od::array array;
        if (auto e = m_v.get_array().get(array)) {
            return m_walk.Fail(e);
        }
        for (auto element : array) {
            od::value value;
            if (auto e = std::move(element).get(value)) {
                return m_walk.Fail(e);
            }
            TextNode<od::value&> child(value, m_walk);
            if (!f(child)) {
                return false;
            }
        }
        return true;
    }

private:
    // A string without escapes, read where it stands instead of unescaped into a
    // copy; the value is left unread and the parser steps over it. Not at the top
    // level, where an unread value would look like text after the value.
    [[gnu::always_inline]] bool InPlace(std::string_view& out) {
        if constexpr (std::is_same_v<std::remove_cvref_t<V>, od::value>) {
            const std::string_view token = m_v.raw_json_token();  // the quotes, then maybe blanks
            if (token.empty() || token.front() != '"') {
                return false;
            }
            const std::size_t close = token.rfind('"');
            if (close == 0 || close == std::string_view::npos) {
                return false;
            }
            out = token.substr(1, close - 1);
            return !HasBackslash(out);
        } else {
            return false;
        }
    }

    bool StartsString() {
        const std::string_view token = Token();
        return !token.empty() && token.front() == '"';
    }

    std::string_view Token() {
        if constexpr (std::is_same_v<std::remove_cvref_t<V>, od::value>) {
            return m_v.raw_json_token();
        } else {
            std::string_view token;
            return m_v.raw_json_token().get(token) ? std::string_view() : token;
        }
    }

    bool ReadNumber(Scalar& out) {
        // By type, not through get_number(): in simdjson 3.0 that answers 0 for a
        // float of 19 or more digits, such as 18446744073709551616.0.
        od::number_type type{};
        simdjson::error_code e = m_v.get_number_type().get(type);
        if (!e) {
            switch (type) {
                case od::number_type::floating_point_number:
                    out.tag = Scalar::Tag::Double;
                    e = m_v.get_double().get(out.d);
                    break;
                case od::number_type::unsigned_integer:
                    out.tag = Scalar::Tag::Uint;
                    e = m_v.get_uint64().get(out.u);
                    break;
                case od::number_type::signed_integer:
                    out.tag = Scalar::Tag::Int;
                    e = m_v.get_int64().get(out.i);
                    break;
            }
        }
        if (e) {
            if (BigInteger(Token(), out.d)) {
                out.tag = Scalar::Tag::Double;
                return true;
            }
            return m_walk.Fail(e);
        }
        if (out.tag != Scalar::Tag::Int) {
            return true;
        }
        if (out.i == 0 && Token().starts_with('-')) {
            out.tag = Scalar::Tag::Double;  // "-0": a negative zero, kept so its sign survives
            out.d = -0.0;
        }
        return true;
    }

    V m_v;
    Walk& m_walk;
};

// A member's key in a tree, with the same questions as TextKey.
struct TreeKey {
    std::string_view text;

    bool Is(const FieldInfo& field) const { return text == field.name; }
    bool View(std::string_view& out) const {
        out = text;
        return true;
    }
};

// A value in an already built tree: the same walk, for FromValue.
class TreeNode {
public:
    static constexpr bool kTree = true;

    TreeNode(const Value& v, Walk& walk) : m_v(v), m_walk(walk) {}

    const Value& Get() const { return m_v; }
    bool Refuse(std::string why) { return m_walk.Refuse(std::move(why)); }

    bool Kind(Type& out) {
        out = m_v.GetType();
        return true;
    }

    bool Read(Type type, Scalar& out) {
        switch (type) {
            case Type::Null:
                out.tag = Scalar::Tag::Null;
                break;
            case Type::Bool:
                out.tag = Scalar::Tag::Bool;
                out.b = m_v.AsBool();
                break;
            case Type::String:
                out.tag = Scalar::Tag::String;
                out.s = m_v.StringRef();
                break;
            case Type::Number:
                // By how the number was written, not by its value: -0.0 stays a double.
                if (ValueAccess::WrittenAsInteger(m_v)) {
                    out.tag = Scalar::Tag::Int;
                    out.i = m_v.AsInt64();
                } else {
                    out.tag = Scalar::Tag::Double;
                    out.d = m_v.AsDouble();
                }
                break;
            case Type::Array:
            case Type::Object:
                break;
        }
        return true;
    }

    template <class F>
    bool Members(int depth, F&& f) {
        if (depth > kMaxDepth) {
            return m_walk.Refuse(DepthRefusal());
        }
        for (std::size_t i = 0; i < m_v.Size(); ++i) {
            TreeKey key{m_v.Keys()[i]};
            TreeNode child(m_v.Items()[i], m_walk);
            if (!f(key, child)) {
                return false;
            }
        }
        return true;
    }

    template <class F>
    bool Elements(int depth, F&& f) {
        if (depth > kMaxDepth) {
            return m_walk.Refuse(DepthRefusal());
        }
        for (const Value& item : m_v.Items()) {
            TreeNode child(item, m_walk);
            if (!f(child)) {
                return false;
            }
        }
        return true;
    }

private:
    const Value& m_v;
    Walk& m_walk;
};

// ---- Skipping and building, over either kind of node.

// Reads a value no field takes, so that invalid JSON inside it is still found.
template <class Node>
bool Skip(Node& node, int depth) {
    if constexpr (Node::kTree) {
        return true;
    } else {
        Type type{};
        if (!node.Kind(type)) {
            return false;
        }
        switch (type) {
            case Type::Object:
                return node.Members(depth, [&](auto& key, auto& child) {
                    std::string_view text;  // read too: a key's escapes are checked only when it is read
                    return key.View(text) && Skip(child, depth + 1);
                });
            case Type::Array:
                return node.Elements(depth, [&](auto& child) { return Skip(child, depth + 1); });
            default: {
                Scalar ignored;
                return node.Read(type, ignored);
            }
        }
    }
}

std::uint64_t KeyHash(std::string_view key) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : key) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Adds the members of a parsed object as Set does: a repeated key takes the
// place of the earlier one. A 64-bit filter over key hashes spares the search in
// the common case (no repeats); large objects switch to an index.
class ObjectBuilder {
public:
    explicit ObjectBuilder(Value& object)
        : m_keys(ValueAccess::Keys(object)), m_items(ValueAccess::Items(object)) {}

    Value& Slot(std::string_view key) {
        const std::size_t existing = Find(key);
        if (existing < m_keys.size()) {
            m_items[existing] = Value();
            return m_items[existing];
        }
        if (m_index) {
            m_index->emplace(key, m_keys.size());
        }
        m_keys.emplace_back(key);
        return m_items.emplace_back();
    }

private:
    static constexpr std::size_t kIndexFrom = 64;

    std::size_t Find(std::string_view key) {
        if (!m_index && m_keys.size() >= kIndexFrom) {
            m_index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < m_keys.size(); ++i) {
                m_index->emplace(m_keys[i], i);
            }
        }
        if (m_index) {
            auto it = m_index->find(std::string(key));
            return it == m_index->end() ? m_keys.size() : it->second;
        }
        const std::uint64_t bit = std::uint64_t{1} << (KeyHash(key) & 63);
        if (!(m_filter & bit)) {
            m_filter |= bit;
            return m_keys.size();
        }
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i] == key) {
                return i;
            }
        }
        return m_keys.size();
    }

    std::vector<std::string>& m_keys;
    std::vector<Value>& m_items;
    std::uint64_t m_filter = 0;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> m_index;
};

Value ScalarToValue(const Scalar& v) {
    switch (v.tag) {
        case Scalar::Tag::Null:
            return Value();
        case Scalar::Tag::Bool:
            return Value(v.b);
        case Scalar::Tag::Int:
            return Value(static_cast<long>(v.i));
        case Scalar::Tag::Uint:
            return Value(static_cast<unsigned long>(v.u));
        case Scalar::Tag::Double:
            return Value(v.d);
        case Scalar::Tag::String:
            return Value(v.s);
    }
    return Value();
}

template <class Node>
bool Build(Node& node, Value& out, int depth) {
    if constexpr (Node::kTree) {
        out = node.Get();
        return true;
    } else {
        Type type{};
        if (!node.Kind(type)) {
            return false;
        }
        switch (type) {
            case Type::Object: {
                out = Value::MakeObject();
                ObjectBuilder members(out);
                return node.Members(depth, [&](auto& key, auto& child) {
                    std::string_view text;
                    return key.View(text) && Build(child, members.Slot(text), depth + 1);
                });
            }
            case Type::Array: {
                out = Value::MakeArray();
                std::vector<Value>& items = ValueAccess::Items(out);
                return node.Elements(
                    depth, [&](auto& child) { return Build(child, items.emplace_back(), depth + 1); });
            }
            default: {
                Scalar scalar;
                if (!node.Read(type, scalar)) {
                    return false;
                }
                out = ScalarToValue(scalar);
                return true;
            }
        }
    }
}

// ---- Filling records.

template <class Int>
void AssignInteger(const Scalar& v, void* target) {
    Int& out = *static_cast<Int*>(target);
    switch (v.tag) {
        case Scalar::Tag::Int:
            if (v.i >= std::numeric_limits<Int>::min() && v.i <= std::numeric_limits<Int>::max()) {
                out = static_cast<Int>(v.i);
            }
            break;
        case Scalar::Tag::Uint:
            if (v.u <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
                out = static_cast<Int>(v.u);
            }
            break;
        case Scalar::Tag::Double:
            IntegralFromDouble(v.d, out);
            break;
        default:
            break;
    }
}

// The number as a finite double; false for anything else.
bool NumberOf(const Scalar& v, double& out) {
    switch (v.tag) {
        case Scalar::Tag::Int:
            out = static_cast<double>(v.i);
            return true;
        case Scalar::Tag::Uint:
            out = static_cast<double>(v.u);
            return true;
        case Scalar::Tag::Double:
            out = v.d;
            return std::isfinite(out);  // a Value built in code may hold NaN or infinity
        default:
            return false;
    }
}

void AssignScalar(const TypeDesc& type, void* target, const Scalar& v) {
    double d = 0.0;
    switch (type.kind) {
        case Kind::Bool:
            if (v.tag == Scalar::Tag::Bool) {
                *static_cast<bool*>(target) = v.b;
            }
            break;
        case Kind::Int32:
            AssignInteger<std::int32_t>(v, target);
            break;
        case Kind::Int64:
            AssignInteger<std::int64_t>(v, target);
            break;
        case Kind::Float:
            if (NumberOf(v, d) && std::fabs(d) < kFloatLimit) {
                *static_cast<float*>(target) = static_cast<float>(d);
            }
            break;
        case Kind::Double:
            if (NumberOf(v, d)) {
                *static_cast<double*>(target) = d;
            }
            break;
        case Kind::String:
            if (v.tag == Scalar::Tag::String) {
                static_cast<std::string*>(target)->assign(v.s);
            }
            break;
        case Kind::Raw:
            *static_cast<Value*>(target) = ScalarToValue(v);
            break;
        case Kind::Untyped:
        case Kind::Record:
        case Kind::Array:
            break;  // wrong type (or never filled): the default stays
    }
}

// The index of the field named key, or info.count.
std::size_t FindField(const RecordInfo& info, std::size_t& hint, std::string_view key) {
    // Keys usually arrive in declaration order, so the search starts after the last match.
    for (std::size_t n = 0; n < info.count; ++n) {
        std::size_t i = hint + n;
        if (i >= info.count) {
            i -= info.count;
        }
        if (info.fields[i].name == key) {
            hint = i + 1;
            return i;
        }
    }
    return info.count;
}

// Which fields of one object were already given, to find a repeated key.
class SeenFields {
public:
    explicit SeenFields(std::size_t count) {
        if (count > 64) {
            m_more.resize(count - 64);
        }
    }
    bool Mark(std::size_t i) {  // true when the field was seen before
        if (i < 64) {
            const bool seen = (m_bits >> i) & 1;
            m_bits |= std::uint64_t{1} << i;
            return seen;
        }
        const bool seen = m_more[i - 64];
        m_more[i - 64] = true;
        return seen;
    }

private:
    std::uint64_t m_bits = 0;
    std::vector<bool> m_more;
};

template <class Node>
bool FillAny(Node& node, const TypeDesc& type, void* target, int depth);
template <class Node>
bool FillTopList(Node& node, const TypeDesc& type, void* target);

// Fills target from node. The common pairs (a string into a string, a number into
// a number field, ...) go straight into the field, inlined where the walk stands;
// everything else takes the general FillAny.
template <class Node>
[[gnu::always_inline]] inline bool Fill(Node& node, const TypeDesc& type, void* target, int depth) {
    if constexpr (!Node::kTree) {
        bool filled = false;
        if (!node.FillDirect(type.kind, target, filled)) {
            return false;
        }
        if (filled) {
            return true;
        }
    }
    return FillAny(node, type, target, depth);
}

template <class Node>
bool FillRecord(Node& node, const RecordInfo& info, void* target, int depth) {
    std::size_t hint = 0;
    SeenFields seen(info.count);
    return node.Members(depth, [&](auto& key, auto& child) {
        std::size_t index = hint;
        if (hint < info.count && key.Is(info.fields[hint])) {
            ++hint;  // keys usually arrive in declaration order
        } else {
            std::string_view text;
            if (!key.View(text)) {
                return false;
            }
            index = FindField(info, hint, text);
        }
        if (index == info.count) {
            return Skip(child, depth + 1);
        }
        const FieldInfo& field = info.fields[index];
        if (seen.Mark(index)) {
            field.reset(target);
        }
        return Fill(child, *field.type, field.access(target), depth + 1);
    });
}

template <class Node>
bool FillAny(Node& node, const TypeDesc& type, void* target, int depth) {
    if (type.kind == Kind::Raw) {
        return Build(node, *static_cast<Value*>(target), depth);
    }
    Type actual{};
    if (!node.Kind(actual)) {
        return false;
    }
    if (type.kind == Kind::Record && actual == Type::Object) {
        return FillRecord(node, type.record(), target, depth);
    }
    if (type.kind == Kind::Array && actual == Type::Array) {
        type.clear(target);
        const TypeDesc& element = type.element();
        if constexpr (!Node::kTree) {
            if (depth == 1) {
                return FillTopList(node, type, target);
            }
        }
        return node.Elements(
            depth, [&](auto& child) { return Fill(child, element, type.append(target), depth + 1); });
    }
    if (actual == Type::Object || actual == Type::Array || type.kind == Kind::Untyped) {
        return Skip(node, depth);  // wrong type (or never filled): the default stays
    }
    Scalar scalar;
    if (!node.Read(actual, scalar)) {
        return false;
    }
    AssignScalar(type, target, scalar);
    return true;
}

// A list that is the whole text reserves its room once the second element is
// reached, instead of moving every element each time the vector grows: as many
// elements as the rest of the text holds at the first one's length, and never
// more element storage than the text's own size, so that a short first element
// cannot reserve much.
template <class Node>
bool FillTopList(Node& node, const TypeDesc& type, void* target) {
    constexpr std::size_t kWorthFrom = 16;
    const Walk& walk = node.State();
    const TypeDesc& element = type.element();
    std::size_t index = 0;
    const char* first = nullptr;
    return node.Elements(1, [&](auto& child) {
        if (index < 2) {
            const char* here = walk.Location();
            if (index == 0) {
                first = here;
            } else if (first && here > first && walk.end > here) {
                const auto stride = static_cast<std::size_t>(here - first);
                const std::size_t guess = 2 + static_cast<std::size_t>(walk.end - here) / stride;
                const std::size_t most = static_cast<std::size_t>(walk.end - walk.base) / type.elementBytes;
                if (std::min(guess, most) >= kWorthFrom) {
                    type.reserve(target, std::min(guess, most));
                }
            }
            ++index;
        }
        return Fill(child, element, type.append(target), 2);
    });
}

// The top level of a record must be an object, of a vector an array.
template <class Node>
bool FillTop(Node& node, const TypeDesc& type, void* target) {
    if (type.kind == Kind::Record || type.kind == Kind::Array) {
        Type actual{};
        if (!node.Kind(actual)) {
            return false;
        }
        if (type.kind == Kind::Record && actual != Type::Object) {
            return node.Refuse("expected a JSON object");
        }
        if (type.kind == Kind::Array && actual != Type::Array) {
            return node.Refuse("expected a JSON array");
        }
    }
    return Fill(node, type, target, 1);
}

// ---- Running a walk over text.

struct Reader {
    od::parser parser;
    std::string buffer;  // the text plus the padding the parser reads past its end
};

template <class F>  // f(TextNode<od::document&>& top) -> bool
Result<void> WalkText(Source source, F&& f) {
    static_assert(kReadPadding >= simdjson::SIMDJSON_PADDING);
    const std::string_view text = source.text;
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return Failure{"invalid JSON: empty text"};
    }
    try {
        thread_local Reader kept;
        std::unique_ptr<Reader> own;
        Reader& reader = text.size() <= kKeepBuffersUpTo ? kept : *(own = std::make_unique<Reader>());
        simdjson::padded_string_view padded;
        if (source.room >= simdjson::SIMDJSON_PADDING) {
            padded = simdjson::padded_string_view(text.data(), text.size(), text.size() + source.room);
        } else {
            if (reader.buffer.size() < text.size() + simdjson::SIMDJSON_PADDING) {
                reader.buffer.resize(text.size() + simdjson::SIMDJSON_PADDING);
            }
            std::memcpy(reader.buffer.data(), text.data(), text.size());
            std::memset(reader.buffer.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
            padded = simdjson::padded_string_view(reader.buffer.data(), text.size(), reader.buffer.size());
        }

        Walk walk;
        od::document doc;
        if (auto e = reader.parser.iterate(padded).get(doc)) {
            walk.Fail(e);
            return Failure{walk.error};
        }
        walk.doc = &doc;
        walk.base = padded.data();
        walk.end = padded.data() + padded.length();
        TextNode<od::document&> top(doc, walk);
        if (!f(top)) {
            return Failure{walk.error};
        }
        const char* rest = nullptr;
        if (doc.current_location().get(rest) == simdjson::SUCCESS) {
            return Failure{"invalid JSON near byte " +
                           std::to_string(rest - walk.base)};  // text after the value
        }
        return {};
    } catch (const std::exception&) {
        // Only reachable on allocation failure; never let it escape.
        return Failure{"invalid JSON: the reader failed"};
    }
}

// ---- The kernel's entry points.

Result<void> ReadValue(Source text, Value& out) {
    Value parsed;
    Result<void> result = WalkText(text, [&](auto& top) { return Build(top, parsed, 1); });
    if (result) {
        out = std::move(parsed);
    }
    return result;
}

Result<void> ReadRecord(Source text, const TypeDesc& type, void* target) {
    return WalkText(text, [&](auto& top) { return FillTop(top, type, target); });
}

Result<void> MapValue(const Value& value, const TypeDesc& type, void* target) {
    Walk walk;
    TreeNode top(value, walk);
    if (!FillTop(top, type, target)) {
        return Failure{walk.error.empty() ? "value does not fit" : walk.error};
    }
    return {};
}

constexpr Detail::ReaderKernel kReader{SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION), &ReadValue,
                                       &ReadRecord, &MapValue};

}  // namespace
}  // namespace Expo::Platform::Json
