/*
 * Builds a welcome record from a frame, parsing the text first when it is not yet parsed.
 */
#include "chat/WelcomePayload.h"

#include "chat/ChatWire.h"

namespace Json = Expo::Platform::Json;

WelcomePayload WelcomePayload::FromFrame(std::string_view frameText) {
    // The temporary document lives until the call returns, long enough for its root to be read.
    return FromParsedFrame(Json::Document::Parse(frameText).Root());
}

WelcomePayload WelcomePayload::FromParsedFrame(const Json::Value& frame) {
    WelcomePayload record;
    Expo::Chat::ReadEventHeader(frame, record);
    if (const Json::Value* payload = frame.Find("payload")) {
        record.payload = Expo::Chat::TextValue(*payload);
    }
    return record;
}
