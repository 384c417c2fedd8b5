/*
 * Parses a socket frame and copies its header and payload text into a welcome record.
 */
#include "chat/welcome_payload.h"

#include "chat/chat_wire.h"

namespace Json = Expo::Platform::Json;

WelcomePayload WelcomePayload::FromFrame(std::string_view frameText) {
    WelcomePayload record;
    // The document must outlive the payload pointer taken from it below.
    const Json::Document frame = Json::Document::Parse(frameText);
    Expo::Chat::ReadEventHeader(frame.Root(), record);
    if (const Json::Value* payload = frame.Root().Find("payload")) {
        record.payload = Expo::Chat::TextValue(*payload);
    }
    return record;
}
