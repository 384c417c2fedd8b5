// Answer of the chat backend's own-profile request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chat/Participant.h"
#include "platform/result.h"

struct ParticipantDao {
    std::string status;               // read, never examined
    std::optional<Participant> data;  // none when missing or not an object

    // The envelope read from an answer body; a failure for a body that is not a JSON object.
    static Expo::Platform::Result<ParticipantDao> createPayloadFromJson(std::string_view jsonStr);
};
