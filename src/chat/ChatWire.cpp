/*
 * Turns loosely typed JSON values and answer bodies into plain C++ values and prepares secrets for
 * URLs and log texts. The functions keep no state; Redact builds on EncodeQueryValue so that both
 * written forms of a secret are covered.
 */
#include "chat/ChatWire.h"

#include <charconv>
#include <limits>

namespace Expo::Chat {

namespace Json = Expo::Platform::Json;

std::string TextValue(const Json::Value& value) {
    switch (value.GetType()) {
        case Json::Type::String:
            return value.StringRef();
        case Json::Type::Number:
            if (value.IsInteger()) {
                return std::to_string(value.AsInt64());
            }
            return value.Dump();
        case Json::Type::Bool:
            return value.AsBool() ? "true" : "false";
        default:
            return {};
    }
}

std::int32_t IntValue(const Json::Value& value) {
    if (value.IsNumber()) {
        return value.AsInt(0);
    }
    if (!value.IsString()) {
        return 0;
    }
    const std::string& text = value.StringRef();
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars accepts a minus but no plus, so a plus is skipped by hand; the check after
    // it keeps "+-5" from being read as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+')) {
            return 0;
        }
    }
    std::int64_t parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // The whole text must be used up, so "12a" and " 12" both give 0.
    if (ec != std::errc() || ptr != end || begin == end) {
        return 0;
    }
    // Parsed in 64 bits first, so that "3000000000" is recognised as out of range and gives 0
    // instead of wrapping.
    if (parsed < std::numeric_limits<std::int32_t>::min() ||
        parsed > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(parsed);
}

std::string EncodeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // Unsigned, because a negative char would give a negative index into kHex. A byte 0xC3
        // splits into 12 and 3 and becomes "%C3"; a space becomes "%20".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

namespace {
void ReplaceAll(std::string& text, std::string_view what) {
    // An empty pattern matches at each position, so the loop would insert stars without end.
    if (what.empty()) {
        return;
    }
    // The search resumes behind the three stars just written, so a pattern made of stars cannot
    // match its own replacement.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 3)) {
        text.replace(at, what.size(), "***");
    }
}
}  // namespace

std::string Redact(std::string text, std::string_view secret) {
    ReplaceAll(text, secret);
    // Covers a secret that already sits in a URL: "a b" is also found as "a%20b".
    ReplaceAll(text, EncodeQueryValue(secret));
    return text;
}

Expo::Platform::Result<Envelope> ParseEnvelope(std::string_view body) {
    const Json::Document document = Json::Document::Parse(body);
    if (!document.Ok()) {
        return Expo::Platform::Failure{"answer is not JSON: " + document.Error()};
    }
    const Json::Value& root = document.Root();
    if (!root.IsObject()) {
        return Expo::Platform::Failure{"answer is not a JSON object"};
    }
    Envelope envelope;
    envelope.status = root.GetString("status");
    // Missing or null data is not a failure; the envelope then simply carries none, and ReadData
    // returns none for it.
    if (const Json::Value* data = root.Find("data"); data != nullptr && !data->IsNull()) {
        envelope.data = *data;
    }
    return envelope;
}

}  // namespace Expo::Chat
