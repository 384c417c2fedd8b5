// One chat user (a visitor or an exhibitor's account), as the chat backend
// sends it over REST and inside socket events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/result.h"

struct Participant {
    std::int32_t id = 0;
    std::int32_t userId = 0;  // the id chats are opened with and messages name their sender by
    std::string username;
    std::string firstName;
    std::string lastName;
    std::string email;

    // The record read from JSON text by field name; a failure for text that is not a JSON object.
    static Expo::Platform::Result<Participant> createPayloadFromJson(std::string_view jsonStr);

    bool operator==(const Participant&) const = default;
};
EXPO_RECORD(Participant, id, userId, username, firstName, lastName, email)
