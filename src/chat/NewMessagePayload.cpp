/*
 * Reads new-message socket events and the message record inside them; a frame without a readable
 * message object still gives an event, with its payload none.
 */
#include "chat/NewMessagePayload.h"

#include "chat/ChatWire.h"

namespace Json = Expo::Platform::Json;

Expo::Platform::Result<NewMessagePayload::Payload> NewMessagePayload::Payload::createPayloadFromJson(
    std::string_view jsonStr) {
    Payload payload;
    if (auto read = Json::FromJson(jsonStr, payload); !read) {
        return Expo::Platform::Failure{read.Error()};
    }
    return payload;
}

NewMessagePayload NewMessagePayload::FromFrame(std::string_view frameText) {
    return FromParsedFrame(Json::Document::Parse(frameText).Root());
}

NewMessagePayload NewMessagePayload::FromParsedFrame(const Json::Value& frame) {
    NewMessagePayload record;
    Expo::Chat::ReadEventHeader(frame, record);
    // Only an embedded object is accepted here; a payload sent as JSON text counts as missing.
    if (const Json::Value* payload = frame.Find("payload"); payload != nullptr && payload->IsObject()) {
        Payload message;
        if (Json::FromValue(*payload, message)) {
            // Moved in only after a successful read, so a partial message never shows.
            record.payload = std::move(message);
        }
    }
    return record;
}
