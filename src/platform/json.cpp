// Parsing runs on nlohmann's SAX reader: events go straight into the target
// record (or a Value tree), so no intermediate document is built for records.
#include "platform/json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

namespace Expo::Platform::Json {
namespace {

using Detail::FieldInfo;
using Detail::Kind;
using Detail::RecordInfo;
using Detail::TypeDesc;
}  // namespace

namespace Detail {
struct ValueAccess {
    static Value& AppendMember(Value& object, std::string key, Value v) {
        object.m_keys.push_back(std::move(key));
        object.m_items.push_back(std::move(v));
        return object.m_items.back();
    }
    static Value& AppendElement(Value& array, Value v) {
        array.m_items.push_back(std::move(v));
        return array.m_items.back();
    }
};
}  // namespace Detail

namespace {

// Deeper input is refused: trees this deep only come from hostile or broken
// peers, and tearing them down recursively would exhaust the stack.
constexpr int kMaxDepth = 512;

const Value& NullValue() {
    static const Value kNull;
    return kNull;
}

// ---- Events shared by the text reader and the Value walker.

class Events {
public:
    virtual ~Events() = default;
    virtual bool Null() = 0;
    virtual bool Bool(bool b) = 0;
    virtual bool Int(std::int64_t i) = 0;
    virtual bool Uint(std::uint64_t u) = 0;
    virtual bool Double(double d) = 0;
    virtual bool String(std::string& s) = 0;
    virtual bool StartObject() = 0;
    virtual bool Key(std::string& key) = 0;
    virtual bool EndObject() = 0;
    virtual bool StartArray() = 0;
    virtual bool EndArray() = 0;
    // Set by a consumer that refuses the input (not a syntax error).
    std::string refusal;
};

// Adapts nlohmann's SAX interface to Events and guards the nesting depth.
class SaxAdapter {
public:
    explicit SaxAdapter(Events& events) : m_events(events) {}

    bool null() { return m_events.Null(); }
    bool boolean(bool b) { return m_events.Bool(b); }
    bool number_integer(std::int64_t i) { return m_events.Int(i); }
    bool number_unsigned(std::uint64_t u) { return m_events.Uint(u); }
    bool number_float(double d, const std::string&) { return m_events.Double(d); }
    bool string(std::string& s) { return m_events.String(s); }
    bool binary(nlohmann::json::binary_t&) { return false; }
    bool start_object(std::size_t) { return Enter() && m_events.StartObject(); }
    bool key(std::string& k) { return m_events.Key(k); }
    bool end_object() {
        --m_depth;
        return m_events.EndObject();
    }
    bool start_array(std::size_t) { return Enter() && m_events.StartArray(); }
    bool end_array() {
        --m_depth;
        return m_events.EndArray();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception&) {
        // The offending token is left out on purpose: bodies may carry tokens.
        syntaxError = "invalid JSON near byte " + std::to_string(position);
        return false;
    }

    std::string syntaxError;

private:
    bool Enter() {
        if (++m_depth > kMaxDepth) {
            m_events.refusal = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        return true;
    }

    Events& m_events;
    int m_depth = 0;
};

Result<void> RunParser(std::string_view text, Events& events) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return Failure{"invalid JSON: empty text"};
    }
    SaxAdapter adapter(events);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &adapter);
    } catch (const std::exception&) {
        // Only reachable on allocation failure or a library fault; never let it escape.
        return Failure{"invalid JSON: the reader failed"};
    }
    if (ok) {
        return {};
    }
    if (!events.refusal.empty()) {
        return Failure{events.refusal};
    }
    if (!adapter.syntaxError.empty()) {
        return Failure{adapter.syntaxError};
    }
    return Failure{"invalid JSON"};
}

// ---- Building a Value tree.

class ValueBuilder final : public Events {
public:
    explicit ValueBuilder(Value& root) : m_root(root) {}

    bool Null() override { return Put(Value()); }
    bool Bool(bool b) override { return Put(Value(b)); }
    bool Int(std::int64_t i) override { return Put(Value(static_cast<long>(i))); }
    bool Uint(std::uint64_t u) override { return Put(Value(static_cast<unsigned long>(u))); }
    bool Double(double d) override { return Put(Value(d)); }
    bool String(std::string& s) override { return Put(Value(std::move(s))); }
    bool StartObject() override { return Open(Value::MakeObject()); }
    bool Key(std::string& key) override {
        m_key = std::move(key);
        return true;
    }
    bool EndObject() override { return Close(); }
    bool StartArray() override { return Open(Value::MakeArray()); }
    bool EndArray() override { return Close(); }

    bool Done() const { return m_started && m_stack.empty(); }  // The outermost value is complete.

private:
    Value* Place(Value v) {
        if (m_stack.empty()) {
            m_root = std::move(v);
            m_started = true;
            return &m_root;
        }
        Value& parent = *m_stack.back();
        if (parent.IsObject()) {
            // No search for an earlier duplicate: that would be quadratic on large
            // objects. Lookups scan from the back, so the later key wins.
            return &Detail::ValueAccess::AppendMember(parent, std::move(m_key), std::move(v));
        }
        return &Detail::ValueAccess::AppendElement(parent, std::move(v));
    }
    bool Put(Value v) {
        Place(std::move(v));
        return true;
    }
    bool Open(Value container) {
        m_stack.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        m_stack.pop_back();
        return true;
    }

    Value& m_root;
    std::vector<Value*> m_stack;
    std::string m_key;
    bool m_started = false;
};

// ---- Filling records.

struct Scalar {
    enum class Tag { Null, Bool, Int, Uint, Double, String } tag;
    bool b = false;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0.0;
    std::string* s = nullptr;
};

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
            return true;
        default:
            return false;
    }
}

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
            return Value(std::move(*v.s));
    }
    return Value();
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
            if (NumberOf(v, d)) {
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
                *static_cast<std::string*>(target) = std::move(*v.s);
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

const FieldInfo* FindField(const RecordInfo& info, std::size_t& hint, std::string_view key) {
    // Keys usually arrive in declaration order, so the search starts after the last match.
    for (std::size_t n = 0; n < info.count; ++n) {
        std::size_t i = hint + n;
        if (i >= info.count) {
            i -= info.count;
        }
        if (info.fields[i].name == key) {
            hint = i + 1;
            return &info.fields[i];
        }
    }
    return nullptr;
}

class RecordFiller final : public Events {
public:
    RecordFiller(const TypeDesc& rootType, void* root) : m_rootType(rootType), m_root(root) {}

    bool Null() override { return OnScalar({Scalar::Tag::Null}); }
    bool Bool(bool b) override {
        Scalar s{Scalar::Tag::Bool};
        s.b = b;
        return OnScalar(s);
    }
    bool Int(std::int64_t i) override {
        Scalar s{Scalar::Tag::Int};
        s.i = i;
        return OnScalar(s);
    }
    bool Uint(std::uint64_t u) override {
        Scalar s{Scalar::Tag::Uint};
        s.u = u;
        return OnScalar(s);
    }
    bool Double(double d) override {
        Scalar s{Scalar::Tag::Double};
        s.d = d;
        return OnScalar(s);
    }
    bool String(std::string& str) override {
        Scalar s{Scalar::Tag::String};
        s.s = &str;
        return OnScalar(s);
    }

    bool StartObject() override { return OnOpen(true); }
    bool StartArray() override { return OnOpen(false); }
    bool EndObject() override { return OnClose(); }
    bool EndArray() override { return OnClose(); }

    bool Key(std::string& key) override {
        Frame& top = m_stack.back();
        switch (top.kind) {
            case FrameKind::Raw:
                return top.builder->Key(key);
            case FrameKind::Record: {
                const FieldInfo* field = FindField(*top.record, top.hint, key);
                top.pendingType = field ? field->type : nullptr;
                top.pendingTarget = field ? field->access(top.target) : nullptr;
                return true;
            }
            default:
                return true;
        }
    }

private:
    enum class FrameKind { Record, Array, Skip, Raw };
    struct Frame {
        FrameKind kind;
        void* target = nullptr;
        const RecordInfo* record = nullptr;  // Record
        const TypeDesc* type = nullptr;      // Array: the vector type
        const TypeDesc* pendingType = nullptr;
        void* pendingTarget = nullptr;
        std::size_t hint = 0;
        int depth = 0;                          // Skip
        std::unique_ptr<ValueBuilder> builder;  // Raw
    };
    struct Slot {
        const TypeDesc* type = nullptr;  // nullptr: the value is skipped
        void* target = nullptr;
    };

    // Where the next value goes.
    Slot NextSlot() {
        if (m_stack.empty()) {
            m_rootUsed = true;
            return {&m_rootType, m_root};
        }
        Frame& top = m_stack.back();
        if (top.kind == FrameKind::Record) {
            Slot slot{top.pendingType, top.pendingTarget};
            top.pendingType = nullptr;
            top.pendingTarget = nullptr;
            return slot;
        }
        if (top.kind == FrameKind::Array) {
            return {&top.type->element(), top.type->append(top.target)};
        }
        return {};
    }

    bool CheckRoot(bool isObject, bool isArray) {
        if (!m_stack.empty() || m_rootUsed) {
            return true;
        }
        if (m_rootType.kind == Kind::Record && !isObject) {
            refusal = "expected a JSON object";
            return false;
        }
        if (m_rootType.kind == Kind::Array && !isArray) {
            refusal = "expected a JSON array";
            return false;
        }
        return true;
    }

    bool OnScalar(const Scalar& v) {
        if (!m_stack.empty()) {
            Frame& top = m_stack.back();
            if (top.kind == FrameKind::Raw) {
                return Forward(top, v);
            }
            if (top.kind == FrameKind::Skip) {
                return true;
            }
        }
        if (!CheckRoot(false, false)) {
            return false;
        }
        Slot slot = NextSlot();
        if (slot.type) {
            AssignScalar(*slot.type, slot.target, v);
        }
        return true;
    }

    bool Forward(Frame& top, const Scalar& v) {
        switch (v.tag) {
            case Scalar::Tag::Null:
                return top.builder->Null();
            case Scalar::Tag::Bool:
                return top.builder->Bool(v.b);
            case Scalar::Tag::Int:
                return top.builder->Int(v.i);
            case Scalar::Tag::Uint:
                return top.builder->Uint(v.u);
            case Scalar::Tag::Double:
                return top.builder->Double(v.d);
            case Scalar::Tag::String:
                return top.builder->String(*v.s);
        }
        return true;
    }

    bool OnOpen(bool isObject) {
        if (!m_stack.empty()) {
            Frame& top = m_stack.back();
            if (top.kind == FrameKind::Raw) {
                return isObject ? top.builder->StartObject() : top.builder->StartArray();
            }
            if (top.kind == FrameKind::Skip) {
                ++top.depth;
                return true;
            }
        }
        if (!CheckRoot(isObject, !isObject)) {
            return false;
        }
        Slot slot = NextSlot();
        Frame frame{FrameKind::Skip};
        frame.depth = 1;
        if (slot.type && slot.type->kind == Kind::Raw) {
            frame.kind = FrameKind::Raw;
            frame.builder = std::make_unique<ValueBuilder>(*static_cast<Value*>(slot.target));
            if (isObject) {
                frame.builder->StartObject();
            } else {
                frame.builder->StartArray();
            }
        } else if (slot.type && isObject && slot.type->kind == Kind::Record) {
            frame.kind = FrameKind::Record;
            frame.record = &slot.type->record();
            frame.target = slot.target;
        } else if (slot.type && !isObject && slot.type->kind == Kind::Array) {
            frame.kind = FrameKind::Array;
            frame.type = slot.type;
            frame.target = slot.target;
            slot.type->clear(slot.target);
        }
        m_stack.push_back(std::move(frame));
        return true;
    }

    bool OnClose() {
        Frame& top = m_stack.back();
        if (top.kind == FrameKind::Raw) {
            top.builder->EndObject();  // same as EndArray for the builder
            if (top.builder->Done()) {
                m_stack.pop_back();
            }
            return true;
        }
        if (top.kind == FrameKind::Skip && --top.depth > 0) {
            return true;
        }
        m_stack.pop_back();
        return true;
    }

    const TypeDesc& m_rootType;
    void* m_root;
    bool m_rootUsed = false;
    std::vector<Frame> m_stack;
};

// ---- Emitting a Value tree as events.

bool Emit(const Value& v, Events& events) {
    switch (v.GetType()) {
        case Type::Null:
            return events.Null();
        case Type::Bool:
            return events.Bool(v.AsBool());
        case Type::Number:
            if (v.IsInteger()) {
                return events.Int(v.AsInt64());
            }
            return events.Double(v.AsDouble());
        case Type::String: {
            std::string copy = v.StringRef();
            return events.String(copy);
        }
        case Type::Array:
            if (!events.StartArray()) {
                return false;
            }
            for (const Value& item : v.Items()) {
                if (!Emit(item, events)) {
                    return false;
                }
            }
            return events.EndArray();
        case Type::Object:
            if (!events.StartObject()) {
                return false;
            }
            for (std::size_t i = 0; i < v.Size(); ++i) {
                std::string key = v.Keys()[i];
                if (!events.Key(key) || !Emit(v.Items()[i], events)) {
                    return false;
                }
            }
            return events.EndObject();
    }
    return true;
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
        case Type::Number:
            if (m_isInteger && other.m_isInteger) {
                return m_int == other.m_int;
            }
            return AsDouble() == other.AsDouble();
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
    ValueBuilder builder(parsed);
    Result<void> result = RunParser(text, builder);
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
    RecordFiller filler(type, target);
    return RunParser(text, filler);
}

Result<void> FillFromValue(const Value& value, const TypeDesc& type, void* target) {
    RecordFiller filler(type, target);
    if (!Emit(value, filler)) {
        return Failure{filler.refusal.empty() ? "value does not fit" : filler.refusal};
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
