// The socket's "WELCOME" event; its payload is a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"

struct WelcomePayload {
    std::string _event;  // the frame's "event"
    std::string chatWindowId;
    std::int32_t from = 0;
    std::string payload;

    // Builds the event from a frame's text: missing keys leave empty fields; never fails.
    static WelcomePayload FromFrame(std::string_view frameText);
    static WelcomePayload FromParsedFrame(
        const Expo::Platform::Json::Value& frame);  // The same from a parsed frame.
};
