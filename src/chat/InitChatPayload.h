// The socket's "INIT_CHAT" event; its payload is a JSON text holding the
// participants of the chat.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/Participant.h"
#include "platform/json.h"
#include "platform/result.h"

struct InitChatPayload {
    struct Payload {
        std::vector<Participant> participants;

        // The record read from JSON text by field name; a failure for text that is not a JSON object.
        static Expo::Platform::Result<Payload> createPayloadFromJson(std::string_view jsonStr);
    };

    std::string _event;  // the frame's "event"
    std::string chatWindowId;
    std::int32_t from = 0;
    std::optional<Payload> payload;  // none when missing or not a JSON object

    // Builds the event from a frame's text: missing keys leave empty fields; never fails.
    static InitChatPayload FromFrame(std::string_view frameText);
    static InitChatPayload FromParsedFrame(
        const Expo::Platform::Json::Value& frame);  // The same from a parsed frame.
};
EXPO_RECORD(InitChatPayload::Payload, participants)
