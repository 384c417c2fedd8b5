// Reading runs on simdjson's On-Demand parser: records are filled straight from
// the text with no document in between, and the same walk builds Value trees, so
// both follow one set of rules. On-Demand checks only what is read, so every
// value is read, also those that no field takes: invalid JSON anywhere in the
// text is reported.
#include "platform/json.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

namespace Expo::Platform::Json {
namespace {

namespace od = simdjson::ondemand;
using Detail::FieldInfo;
using Detail::Kind;
using Detail::RecordInfo;
using Detail::TypeDesc;
}  // namespace

namespace Detail {
struct ValueAccess {
    static std::vector<std::string>& Keys(Value& v) { return v.m_keys; }
    static std::vector<Value>& Items(Value& v) { return v.m_items; }
    static bool WrittenAsInteger(const Value& v) { return v.m_isInteger; }
};
}  // namespace Detail

namespace {

using Detail::ValueAccess;

// Deeper input is refused: trees this deep only come from hostile or broken
// peers, and the walk (and tearing a tree down) is recursive.
constexpr int kMaxDepth = 512;

// Texts up to this size keep the thread's parser and buffer for the next call;
// a larger one gets its own, so a rare big body does not pin its memory.
constexpr std::size_t kKeepBuffersUpTo = 8 * 1024 * 1024;

// A float field refuses what would round to infinity: FLT_MAX plus half an ulp.
constexpr double kFloatLimit = 0x1.ffffffp+127;

const Value& NullValue() {
    static const Value kNull;
    return kNull;
}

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
        const char* at = nullptr;
        if (doc && doc->current_location().get(at) == simdjson::SUCCESS) {
            return Refuse("invalid JSON near byte " + std::to_string(at - base));
        }
        return Refuse("invalid JSON");
    }
};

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

    // The key is exactly name, which holds no quote or backslash. Stops at the
    // first difference, so it never reads past the key's closing quote.
    bool Is(std::string_view name) const {
        const char* raw = m_field.key().raw();
        for (std::size_t i = 0; i < name.size(); ++i) {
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

    template <class F>  // f(TextKey& key, TextNode<od::value>& member) -> bool
    bool Members(int depth, F&& f) {
        if (depth > kMaxDepth) {
            return m_walk.Refuse(DepthRefusal());
        }
        od::object object;
        if (auto e = m_v.get_object().get(object)) {
            return m_walk.Fail(e);
        }
        for (auto member : object) {
            od::field field;
            if (auto e = std::move(member).get(field)) {
                return m_walk.Fail(e);
            }
            TextKey key(field, m_walk);
            TextNode<od::value> child(field.value(), m_walk);
            if (!f(key, child)) {
                return false;
            }
        }
        return true;
    }

    template <class F>  // f(TextNode<od::value>& element) -> bool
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
            TextNode<od::value> child(value, m_walk);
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
    bool InPlace(std::string_view& out) {
        if constexpr (std::is_same_v<std::remove_cvref_t<V>, od::value>) {
            const std::string_view token = m_v.raw_json_token();  // the quotes, then maybe blanks
            const std::size_t close = token.rfind('"');
            if (close == 0 || close == std::string_view::npos) {
                return false;
            }
            out = token.substr(1, close - 1);
            return out.find('\\') == std::string_view::npos;
        } else {
            return false;
        }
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

    bool Is(std::string_view name) const { return text == name; }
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
bool IntegralFromDouble(double d, Int& out) {
    // The bounds are exact powers of two, so the comparison is exact in double.
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = -lo;  // one past the maximum
    if (!std::isfinite(d) || d != std::trunc(d) || d < lo || d >= hi) {
        return false;
    }
    out = static_cast<Int>(d);
    return true;
}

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
bool Fill(Node& node, const TypeDesc& type, void* target, int depth);

template <class Node>
bool FillRecord(Node& node, const RecordInfo& info, void* target, int depth) {
    std::size_t hint = 0;
    SeenFields seen(info.count);
    return node.Members(depth, [&](auto& key, auto& child) {
        std::size_t index = hint;
        if (hint < info.count && key.Is(info.fields[hint].name)) {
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
bool Fill(Node& node, const TypeDesc& type, void* target, int depth) {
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
Result<void> WalkText(std::string_view text, F&& f) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return Failure{"invalid JSON: empty text"};
    }
    try {
        thread_local Reader kept;
        std::unique_ptr<Reader> own;
        Reader& reader = text.size() <= kKeepBuffersUpTo ? kept : *(own = std::make_unique<Reader>());
        if (reader.buffer.size() < text.size() + simdjson::SIMDJSON_PADDING) {
            reader.buffer.resize(text.size() + simdjson::SIMDJSON_PADDING);
        }
        std::memcpy(reader.buffer.data(), text.data(), text.size());
        std::memset(reader.buffer.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);

        Walk walk;
        od::document doc;
        const simdjson::padded_string_view padded(reader.buffer.data(), text.size(), reader.buffer.size());
        if (auto e = reader.parser.iterate(padded).get(doc)) {
            walk.Fail(e);
            return Failure{walk.error};
        }
        walk.doc = &doc;
        walk.base = reader.buffer.data();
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

// ---- Writing.

void WriteInt(std::string& out, std::int64_t i) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, res.ptr);
}

template <class F>
void WriteFloating(std::string& out, F f) {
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
        out += ".0";
    }
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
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
        return 0;
    }
    if (i + len > s.size()) {
        return 0;
    }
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

void WriteString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            std::size_t len = Utf8SequenceLength(s, i);
            if (len == 0) {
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
    return m_isInteger ? static_cast<double>(m_int) : m_double;
}

std::string Value::AsString(std::string_view fallback) const {
    return m_type == Type::String ? m_string : std::string(fallback);
}

const std::string& Value::StringRef() const {
    static const std::string kEmpty;
    return m_type == Type::String ? m_string : kEmpty;
}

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

const Value& Value::Get(std::string_view key) const {
    const Value* v = Find(key);
    return v ? *v : NullValue();
}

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

Value& Value::Set(std::string_view key, Value value) {
    if (m_type != Type::Object) {
        *this = MakeObject();
    }
    for (std::size_t i = m_keys.size(); i-- > 0;) {
        if (m_keys[i] == key) {
            m_items[i] = std::move(value);
            return *this;
        }
    }
    m_keys.emplace_back(key);
    m_items.push_back(std::move(value));
    return *this;
}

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

Result<void> Parse(std::string_view text, Value& out) {
    Value parsed;
    Result<void> result = WalkText(text, [&](auto& top) { return Build(top, parsed, 1); });
    if (result) {
        out = std::move(parsed);
    }
    return result;
}

Document Document::Parse(std::string_view text) {
    Document doc;
    Result<void> result = Json::Parse(text, doc.m_root);
    if (!result) {
        doc.m_error = result.Error();
    }
    return doc;
}

// ---- Records.

namespace Detail {

Result<void> ParseInto(std::string_view text, const TypeDesc& type, void* target) {
    return WalkText(text, [&](auto& top) { return FillTop(top, type, target); });
}

Result<void> FillFromValue(const Value& value, const TypeDesc& type, void* target) {
    Walk walk;
    TreeNode top(value, walk);
    if (!FillTop(top, type, target)) {
        return Failure{walk.error.empty() ? "value does not fit" : walk.error};
    }
    return {};
}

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
            WriteFloating(out, *static_cast<const float*>(source));
            break;
        case Kind::Double:
            WriteFloating(out, *static_cast<const double*>(source));
            break;
        case Kind::String:
            WriteString(out, *static_cast<const std::string*>(source));
            break;
        case Kind::Untyped:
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

Value ToValue(const TypeDesc& type, const void* source) {
    switch (type.kind) {
        case Kind::Bool:
            return Value(*static_cast<const bool*>(source));
        case Kind::Int32:
            return Value(*static_cast<const std::int32_t*>(source));
        case Kind::Int64:
            return Value(static_cast<long>(*static_cast<const std::int64_t*>(source)));
        case Kind::Float:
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
    return Value();
}

}  // namespace Detail
}  // namespace Expo::Platform::Json
