/*
 * Turns JSON text into an AllMessagesDao, passing on ReadDao's Result unchanged.
 */
#include "chat/all_messages_dao.h"

#include "chat/chat_wire.h"

Expo::Platform::Result<AllMessagesDao> AllMessagesDao::createPayloadFromJson(std::string_view jsonStr) {
    return Expo::Chat::ReadDao<AllMessagesDao>(jsonStr);
}
