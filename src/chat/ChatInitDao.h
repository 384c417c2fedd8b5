// Answer of the chat backend's open-a-chat request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/result.h"

struct ChatInitDao {
    struct ChatInitData {
        std::string chatWindowId;
    };

    std::string status;                // read, never examined
    std::optional<ChatInitData> data;  // none when missing or not an object

    // The envelope read from an answer body; a failure for a body that is not a JSON object.
    static Expo::Platform::Result<ChatInitDao> createPayloadFromJson(std::string_view jsonStr);
};
EXPO_RECORD(ChatInitDao::ChatInitData, chatWindowId)
