/*
 * Turns JSON text into one ParticipantDao, returning what ReadDao reports.
 */
#include "chat/participant_dao.h"

#include "chat/chat_wire.h"

Expo::Platform::Result<ParticipantDao> ParticipantDao::createPayloadFromJson(std::string_view jsonStr) {
    return Expo::Chat::ReadDao<ParticipantDao>(jsonStr);
}
