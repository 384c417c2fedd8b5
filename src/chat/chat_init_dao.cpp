/*
 * Turns JSON text into a ChatInitDao by way of the ReadDao template.
 */
#include "chat/chat_init_dao.h"

#include "chat/chat_wire.h"

Expo::Platform::Result<ChatInitDao> ChatInitDao::createPayloadFromJson(std::string_view jsonStr) {
    return Expo::Chat::ReadDao<ChatInitDao>(jsonStr);
}
