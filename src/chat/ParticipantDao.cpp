/*
 * Reads the own-profile answer through the shared envelope reader ReadDao.
 */
#include "chat/ParticipantDao.h"

#include "chat/ChatWire.h"

Expo::Platform::Result<ParticipantDao> ParticipantDao::createPayloadFromJson(std::string_view jsonStr) {
    return Expo::Chat::ReadDao<ParticipantDao>(jsonStr);
}
