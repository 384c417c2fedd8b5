// Answer of the chat backend's history request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/NewMessagePayload.h"
#include "platform/result.h"

struct AllMessagesDao {
    std::string status;                                           // read, never examined
    std::optional<std::vector<NewMessagePayload::Payload>> data;  // none when missing or not an array

    // The envelope read from an answer body; a failure for a body that is not a JSON object.
    static Expo::Platform::Result<AllMessagesDao> createPayloadFromJson(std::string_view jsonStr);
};
