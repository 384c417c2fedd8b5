/*
 * Turns JSON text into an AllParticipantsDao, with success or failure reported by ReadDao.
 */
#include "chat/all_participants_dao.h"

#include "chat/chat_wire.h"

Expo::Platform::Result<AllParticipantsDao> AllParticipantsDao::createPayloadFromJson(
    std::string_view jsonStr) {
    return Expo::Chat::ReadDao<AllParticipantsDao>(jsonStr);
}
