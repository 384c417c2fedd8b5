// What the client sends over the chat socket: "send" and "disconnect" frames.
// Written by the JSON utility, so every frame carries all three keys in order.
#pragma once

#include <string>

#include "platform/json.h"

struct OutgoingPayload {
    std::string action;
    std::string chatWindowId;
    std::string message;
};
EXPO_RECORD(OutgoingPayload, action, chatWindowId, message)
