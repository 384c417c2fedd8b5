// Small helpers shared by the chat records and the chat service: reading
// loosely typed frame values, the REST envelopes' common steps, and putting a
// token into a URL query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/result.h"

namespace Expo::Chat {

// The text form of a scalar: a string as it is, an integral number in decimal,
// any other number as compact JSON, a bool as "true"/"false"; "" for null,
// objects and arrays.
std::string TextValue(const Expo::Platform::Json::Value& value);

// A 32-bit integer from a number, or from a text that holds exactly one
// (optional sign, decimal digits); 0 for anything else or out of range.
std::int32_t IntValue(const Expo::Platform::Json::Value& value);

// Fills the three fields every incoming socket event has, each only when its key is present.
template <class Event>
void ReadEventHeader(const Expo::Platform::Json::Value& frame, Event& record) {
    if (const Expo::Platform::Json::Value* event = frame.Find("event")) {
        record._event = TextValue(*event);
    }
    if (const Expo::Platform::Json::Value* window = frame.Find("chatWindowId")) {
        record.chatWindowId = TextValue(*window);
    }
    if (const Expo::Platform::Json::Value* from = frame.Find("from")) {
        record.from = IntValue(*from);
    }
}

// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~
// so a value cannot change the query it is appended to; such text is unchanged.
std::string EncodeQueryValue(std::string_view value);

// Replaces every occurrence of `secret` (and of its encoded form) in `text`
// with "***", for texts that go to the log.
std::string Redact(std::string text, std::string_view secret);

// A parsed REST envelope: its `status` text and the `data` value, if any.
struct Envelope {
    std::string status;
    std::optional<Expo::Platform::Json::Value> data;  // none when missing or null
};

// Parses an answer body that must be a JSON object; a failure for anything else.
Expo::Platform::Result<Envelope> ParseEnvelope(std::string_view body);

// The envelope's `data` read as a record (which takes an object) or a list (an array); none otherwise.
template <class Data>
std::optional<Data> ReadData(const Envelope& envelope) {
    Data data;
    if (!envelope.data || !Expo::Platform::Json::FromValue(*envelope.data, data)) {
        return std::nullopt;
    }
    return data;
}

// Reads an answer body into a REST envelope record with `status` and an optional `data`.
template <class Dao>
Expo::Platform::Result<Dao> ReadDao(std::string_view body) {
    auto envelope = ParseEnvelope(body);
    if (!envelope) {
        return Expo::Platform::Failure{envelope.Error()};
    }
    Dao dao;
    dao.status = std::move(envelope->status);
    dao.data = ReadData<typename decltype(dao.data)::value_type>(*envelope);
    return dao;
}

}  // namespace Expo::Chat
