// Answer of the chat backend's all-users request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/Participant.h"
#include "platform/result.h"

struct AllParticipantsDao {
    std::string status;                            // read, never examined
    std::optional<std::vector<Participant>> data;  // none when missing or not an array

    // The envelope read from an answer body; a failure for a body that is not a JSON object.
    static Expo::Platform::Result<AllParticipantsDao> createPayloadFromJson(std::string_view jsonStr);
};
