/*
 * Parses the all-users answer by handing its text to ReadDao.
 */
#include "chat/AllParticipantsDao.h"

#include "chat/ChatWire.h"

Expo::Platform::Result<AllParticipantsDao> AllParticipantsDao::createPayloadFromJson(
    std::string_view jsonStr) {
    return Expo::Chat::ReadDao<AllParticipantsDao>(jsonStr);
}
