/*
 * Parses the history answer by handing it to ReadDao.
 */
#include "chat/AllMessagesDao.h"

#include "chat/ChatWire.h"

Expo::Platform::Result<AllMessagesDao> AllMessagesDao::createPayloadFromJson(std::string_view jsonStr) {
    return Expo::Chat::ReadDao<AllMessagesDao>(jsonStr);
}
