/*
 * Reads a single chat user from JSON text, passing the reader's error on when that fails.
 */
#include "chat/Participant.h"

Expo::Platform::Result<Participant> Participant::createPayloadFromJson(std::string_view jsonStr) {
    Participant participant;
    if (auto read = Expo::Platform::Json::FromJson(jsonStr, participant); !read) {
        return Expo::Platform::Failure{read.Error()};
    }
    return participant;
}
