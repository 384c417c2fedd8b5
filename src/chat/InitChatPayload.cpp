/*
 * Reads the chat-opening socket event in two layers: the header fields first, then the
 * participants record, which stays none when it cannot be read.
 */
#include "chat/InitChatPayload.h"

#include "chat/ChatWire.h"

namespace Json = Expo::Platform::Json;

Expo::Platform::Result<InitChatPayload::Payload> InitChatPayload::Payload::createPayloadFromJson(
    std::string_view jsonStr) {
    Payload payload;
    if (auto read = Json::FromJson(jsonStr, payload); !read) {
        return Expo::Platform::Failure{read.Error()};
    }
    return payload;
}

// The parsed document is a temporary that lives until this statement ends, long enough for the
// record to be built from it.
InitChatPayload InitChatPayload::FromFrame(std::string_view frameText) {
    return FromParsedFrame(Json::Document::Parse(frameText).Root());
}

InitChatPayload InitChatPayload::FromParsedFrame(const Json::Value& frame) {
    InitChatPayload record;
    Expo::Chat::ReadEventHeader(frame, record);
    if (const Json::Value* payload = frame.Find("payload")) {
        // The backend sends the record as JSON text; an embedded object is taken as well.
        Payload participants;
        const bool read = payload->IsObject()
                              ? Json::FromValue(*payload, participants).Ok()
                              : Json::FromJson(Expo::Chat::TextValue(*payload), participants).Ok();
        // Read into a local first, so a failed read leaves none instead of a half-filled record.
        if (read) {
            record.payload = std::move(participants);
        }
    }
    return record;
}
