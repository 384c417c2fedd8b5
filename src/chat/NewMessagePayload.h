// The socket's "NEW_MESSAGE" event and the chat message record it carries
// (the same record the chat history returns over REST).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/result.h"

struct NewMessagePayload {
    struct Payload {
        std::int32_t id = 0;
        std::int32_t sender = 0;  // userId of the author
        std::string type;
        std::string message;
        std::string createdAt;  // date-time text; may be empty

        // The record read from JSON text by field name; a failure for text that is not a JSON object.
        static Expo::Platform::Result<Payload> createPayloadFromJson(std::string_view jsonStr);

        bool operator==(const Payload&) const = default;
    };

    std::string _event;  // the frame's "event"
    std::string chatWindowId;
    std::int32_t from = 0;
    std::optional<Payload> payload;  // none when the frame has no message object

    // Builds the event from a frame's text: missing keys leave empty fields; never fails.
    static NewMessagePayload FromFrame(std::string_view frameText);
    static NewMessagePayload FromParsedFrame(
        const Expo::Platform::Json::Value& frame);  // The same from a parsed frame.
};
EXPO_RECORD(NewMessagePayload::Payload, id, sender, type, message, createdAt)
